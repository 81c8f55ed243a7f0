#include "saver/test_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace cindrel {

namespace {

#ifdef CINDREL_TEST_HOOKS
std::optional<std::uint64_t> number(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end) return std::nullopt;
    return value;
}
#endif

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
    void present(const Rect& changed) override {
        window_->present(changed);
        if (++presents_ == hooks_.dumpStep) {
            writePpm(window_->backImage(), hooks_.dumpFolder + "/step-" + std::to_string(presents_) + ".ppm");
            done_ = true;
        }
    }
    void yield() override {
        window_->yield();
        if (done_) input_.keyDown();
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
    if (hooks.dumpFolder.empty()) return window;
    return std::make_unique<DumpingWindow>(std::move(window), input, hooks);
}

void writePpm(const Image& image, const std::string& path) {
    std::vector<char> bytes;
    const std::string header =
        "P6\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    bytes.assign(header.begin(), header.end());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = image.at(x, y);
            bytes.insert(bytes.end(), {char(p >> 16), char(p >> 8), char(p)});
        }
    // Whoever waits for the file sees it only when it is complete.
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) return;
    }
    std::rename(partial.c_str(), path.c_str());
}

}  // namespace cindrel
