#pragma once
// Paces presents to the display's refresh: a real screen shows at most one
// frame per refresh, so one animation step per refresh gives the same
// animation on a fast machine and a slow one and leaves the processor idle.
#include <chrono>

namespace cindrel {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // `refreshHz` of 0 or below (unknown) means 60.
    explicit FramePacer(double refreshHz);

    // Sleeps until the next frame is due. A caller that fell more than a frame
    // behind starts afresh instead of rushing to catch up.
    void wait();

    Clock::duration period() const { return period_; }

private:
    Clock::duration period_;
    Clock::time_point next_{};
};

}  // namespace cindrel
