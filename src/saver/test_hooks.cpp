/*
 * Lets a test fix the seed and save what the saver draws, by wrapping the real window in one that
 * forwards its calls. testHooks reads the environment when the hooks are compiled in and otherwise
 * returns the defaults, and withDumps wraps the window only if a dump folder is set. The wrapper
 * saves the snapshot and one chosen step through writePpm, then asks the run to end.
 */
#include "saver/test_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cindrel {

namespace {

#ifdef CINDREL_TEST_HOOKS
// Text left after the digits rejects the whole value: "12" gives 12, while "12x" stops at the x
// and gives nothing, like an unset or empty variable.
std::optional<std::uint64_t> number(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end) return std::nullopt;
    return value;
}
#endif

// Owns the wrapped window and keeps its own copy of the hooks, but only refers to the input, which
// must outlive it.
class DumpingWindow final : public SaverWindow {
public:
    DumpingWindow(std::unique_ptr<SaverWindow> window, SaverInput& input, const TestHooks& hooks)
        : window_(std::move(window)), input_(input), hooks_(hooks) {}

    void coverScreen() override { window_->coverScreen(); }
    Image& backImage() override { return window_->backImage(); }
    void snapshotDesktop() override {
        window_->snapshotDesktop();
        writePpm(window_->backImage(), hooks_.dumpFolder + "/snapshot.ppm");
    }
    void show() override { window_->show(); }
    void present(std::span<const Rect> changed) override {
        window_->present(changed);
        // Counted before the comparison, so the first present is step 1, and a dumpStep of 0 never
        // matches. The file gets the whole back image, not just the changed rectangles.
        if (++presents_ == hooks_.dumpStep) {
            writePpm(window_->backImage(), hooks_.dumpFolder + "/step-" + std::to_string(presents_) + ".ppm");
            done_ = true;
        }
    }
    void yield() override {
        window_->yield();
        // In PassLoop this yield belongs to the step after the dumped one, which is still drawn
        // and presented before the loop tests the flag.
        if (done_) input_.endRequested();  // ends a hack run too, which ignores keys
    }

private:
    std::unique_ptr<SaverWindow> window_;
    SaverInput& input_;
    TestHooks hooks_;
    long long presents_ = 0;
    bool done_ = false;
};

}  // namespace

TestHooks testHooks() {
    TestHooks hooks;
#ifdef CINDREL_TEST_HOOKS
    hooks.seed = number("CINDREL_TEST_SEED");
    if (const char* folder = std::getenv("CINDREL_TEST_DUMP")) hooks.dumpFolder = folder;
    hooks.dumpStep = (long long)number("CINDREL_TEST_STEPS").value_or(0);
#endif
    return hooks;
}

std::unique_ptr<SaverWindow> withDumps(std::unique_ptr<SaverWindow> window, SaverInput& input,
                                       const TestHooks& hooks) {
    // A null window comes back as null, so the caller can still tell that none was made.
    if (!window || hooks.dumpFolder.empty()) return window;
    return std::make_unique<DumpingWindow>(std::move(window), input, hooks);
}

void writePpm(const Image& image, const std::string& path) {
    std::vector<unsigned char> bytes;
    bytes.reserve(std::size_t(image.width()) * std::size_t(image.height()) * 3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = image.at(x, y);
            // Each cast keeps the low eight bits, giving red, green and blue in the order P6
            // wants; the top byte is dropped.
            bytes.insert(bytes.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                       static_cast<unsigned char>(p)});
        }
    // C's files, not iostreams: those would add most of a megabyte to CINDREL.SCR.
    // Whoever waits for the file sees it only when it is complete.
    const std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return;
    const bool written = std::fprintf(file, "P6\n%d %d\n255\n", image.width(), image.height()) > 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a failed write, and its result
    // counts because buffered bytes may fail only then. On failure the partial file stays and
    // nothing is renamed to the final path.
    if (std::fclose(file) == 0 && written) std::rename(partial.c_str(), path.c_str());
}

}  // namespace cindrel
