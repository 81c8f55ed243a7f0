/*
 * Wraps each saver window in one that passes its calls on and gathers figures on the way. show()
 * stamps the first picture, present() counts and measures, and the destructor turns the results
 * into the printed line.
 */
#include "hooks/present_stats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace cindrel {

namespace {

// Wall-clock time, which another process can compare with its own; the rate uses the steady clock,
// which never steps back.
long long realtimeNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class CountingWindow final : public SaverWindow {
public:
    explicit CountingWindow(std::unique_ptr<SaverWindow> window) : window_(std::move(window)) {}

    ~CountingWindow() override {
        // The window first, so the figures come after it has gone, as a user sees it.
        window_.reset();
        if (presents_ == 0) return;
        const double seconds = std::chrono::duration<double>(lastPresent_ - firstPresent_).count();
        // The rate counts the gaps between presents: 101 presents over 2 s give 100 / 2 = 50.00. A
        // single present has no gap and prints 0.00.
        std::fprintf(stderr,
                     "cindrel: %lld presents in %.3f s: %.2f per second; largest present %lld pixels; "
                     "first picture at %lld ns, first present at %lld ns (CLOCK_REALTIME)\n",
                     presents_, seconds, presents_ > 1 ? double(presents_ - 1) / seconds : 0.0, largestPresent_,
                     firstPicture_, firstPresentRealtime_);
    }

    void coverScreen() override { window_->coverScreen(); }
    Image& backImage() override { return window_->backImage(); }
    void snapshotDesktop() override { window_->snapshotDesktop(); }
    void show() override {
        window_->show();
        firstPicture_ = realtimeNs();
    }
    void present(std::span<const Rect> changed) override {
        // Forwarded before the clock is read, so the stamp falls after the backend's present has
        // returned.
        window_->present(changed);
        long long pixels = 0;
        // Areas are added up, so overlapping rectangles count twice: 640 x 480 and 10 x 10 make
        // 307300. Widening before the multiplication keeps a large area from overflowing int.
        for (const Rect& r : changed) pixels += r.empty() ? 0 : (long long)r.width * r.height;
        largestPresent_ = std::max(largestPresent_, pixels);
        lastPresent_ = std::chrono::steady_clock::now();
        if (presents_++ == 0) {
            firstPresent_ = lastPresent_;
            firstPresentRealtime_ = realtimeNs();
        }
    }
    void yield() override { window_->yield(); }

private:
    std::unique_ptr<SaverWindow> window_;
    long long presents_ = 0, largestPresent_ = 0, firstPicture_ = 0, firstPresentRealtime_ = 0;
    std::chrono::steady_clock::time_point firstPresent_, lastPresent_;
};

}  // namespace

std::unique_ptr<SaverWindow> StatsPlatform::createSaverWindow(SaverInput& input) {
    std::unique_ptr<SaverWindow> window = ForwardingPlatform::createSaverWindow(input);
    // A null window goes back unwrapped, so the caller can still see it; a wrapper would hide it
    // and then call through it.
    if (!window) return window;
    return std::make_unique<CountingWindow>(std::move(window));
}

}  // namespace cindrel
