/*
 * Reads the hooks' settings from the environment and wraps the inner platform's saver window in up
 * to two decorators that pass calls on. Calls go through the announcing window first, then the
 * dumping one, then the backend's, so a state is announced only after the dump belonging to it has
 * been attempted. The dumping window counts presents; reaching the chosen one sets a flag that
 * either makes the next yield ask for the end or, when holding, blocks later presents.
 */
#include "hooks/test_hooks.h"

#include <cstdio>
#include <cstdlib>

#include "hooks/ppm_file.h"

namespace cindrel {

namespace {

// Unset, empty and malformed values all come back as no value, while "0" is a real 0: a seed of 0
// still replaces the clock's.
std::optional<std::uint64_t> number(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull leaves end at the first character it did not use, so "60x" stops at the x and is
    // refused whole.
    if (*end) return std::nullopt;
    return value;
}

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
        // Returning before the count keeps presents_ at dumpStep, so the dump is not repeated
        // while the picture is held.
        if (done_ && hooks_.hold) return;
        window_->present(changed);
        // Counted before comparing, so the first present is step 1 and the default dumpStep of 0
        // matches none: only the snapshot is then written.
        if (++presents_ == hooks_.dumpStep) {
            writePpm(window_->backImage(), hooks_.dumpFolder + "/step-" + std::to_string(presents_) + ".ppm");
            done_ = true;
        }
    }
    void yield() override {
        window_->yield();
        if (done_ && !hooks_.hold) input_.endRequested();  // ends a hack run too, which ignores keys
    }

private:
    std::unique_ptr<SaverWindow> window_;
    SaverInput& input_;
    TestHooks hooks_;
    long long presents_ = 0;
    bool done_ = false;
};

// The window's states, each a line appended to the file as it is reached (the
// file opened afresh for each, so a test may read it at any moment).
class AnnouncingWindow final : public SaverWindow {
public:
    AnnouncingWindow(std::unique_ptr<SaverWindow> window, std::string file)
        : window_(std::move(window)), file_(std::move(file)) {}
    ~AnnouncingWindow() override {
        // Members are destroyed after the destructor's body, so without this reset "ended" would
        // be written while the inner window still existed.
        window_.reset();
        announce("ended");
    }
    AnnouncingWindow(const AnnouncingWindow&) = delete;
    AnnouncingWindow& operator=(const AnnouncingWindow&) = delete;

    void coverScreen() override { window_->coverScreen(); }
    Image& backImage() override { return window_->backImage(); }
    void snapshotDesktop() override { window_->snapshotDesktop(); }
    void show() override {
        window_->show();
        announce("shown");
    }
    void present(std::span<const Rect> changed) override {
        window_->present(changed);
        if (!stepped_) announce("first step");
        stepped_ = true;
    }
    void yield() override { window_->yield(); }

private:
    void announce(const char* state) {
        std::FILE* out = std::fopen(file_.c_str(), "a");
        if (!out) return;
        std::fprintf(out, "%s\n", state);
        std::fclose(out);
    }

    std::unique_ptr<SaverWindow> window_;
    std::string file_;
    bool stepped_ = false;
};

}  // namespace

TestHooks testHooks() {
    TestHooks hooks;
    hooks.seed = number("CINDREL_TEST_SEED");
    // getenv gives null for an unset name, which a std::string must not be assigned from.
    if (const char* folder = std::getenv("CINDREL_TEST_DUMP")) hooks.dumpFolder = folder;
    hooks.dumpStep = (long long)number("CINDREL_TEST_STEPS").value_or(0);
    hooks.hold = number("CINDREL_TEST_HOLD").value_or(0) != 0;
    if (const char* file = std::getenv("CINDREL_TEST_ANNOUNCE")) hooks.announceFile = file;
    return hooks;
}

// hooks_ is declared before system_ and so initialised first; the seed has to be read from hooks_,
// since the parameter has been moved from by then.
TestPlatform::TestPlatform(Platform& inner, TestHooks hooks)
    : ForwardingPlatform(inner), hooks_(std::move(hooks)), system_(inner.system(), hooks_.seed) {}

std::unique_ptr<SaverWindow> TestPlatform::createSaverWindow(SaverInput& input) {
    std::unique_ptr<SaverWindow> window = ForwardingPlatform::createSaverWindow(input);
    if (window && !hooks_.dumpFolder.empty())
        window = std::make_unique<DumpingWindow>(std::move(window), input, hooks_);
    if (window && !hooks_.announceFile.empty())
        window = std::make_unique<AnnouncingWindow>(std::move(window), hooks_.announceFile);
    return window;
}

}  // namespace cindrel
