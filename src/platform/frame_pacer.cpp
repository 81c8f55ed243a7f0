/*
 * Derives each step's due time from a fixed origin and waits for it, in a loop because a wait may
 * end early.
 */
#include "platform/frame_pacer.h"

namespace cindrel {

FramePacer::Time FramePacer::nextDue() const {
    // Whole seconds apart from the remainder: exact at any step count.
    const std::int64_t n = step_ + 1;
    // Step 61 falls 1 s plus 1'000'000'000 / 60 = 16'666'666 ns after origin_.
    return origin_ + std::chrono::seconds(n / kStepsPerSecond) +
           Time(n % kStepsPerSecond * std::int64_t(1'000'000'000) / kStepsPerSecond);
}

void FramePacer::pace(Waiter& waiter) {
    const Time now = waiter.now();
    const Time due = nextDue();
    if (!started_ || now > due + Time(std::chrono::seconds(1)) / kStepsPerSecond) {
        started_ = true;
        origin_ = now;
        step_ = 0;
        return;
    }
    // Counted before the wait, so a step that input releases early still uses up its place on the
    // grid.
    ++step_;
    while (waiter.now() < due)
        if (waiter.waitUntil(due)) return;
}

}  // namespace cindrel
