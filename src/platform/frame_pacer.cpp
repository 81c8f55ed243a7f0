#include "platform/frame_pacer.h"

#include <thread>

namespace cindrel {

FramePacer::FramePacer(double refreshHz)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / (refreshHz > 0 ? refreshHz : 60.0)))) {}

void FramePacer::wait() {
    const Clock::time_point now = Clock::now();
    if (next_ == Clock::time_point{} || now > next_ + period_)
        next_ = now + period_;
    else
        next_ += period_;
    std::this_thread::sleep_until(next_);
}

}  // namespace cindrel
