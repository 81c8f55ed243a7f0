#pragma once
// Paces the saver's steps at a fixed 60 a second on every display, whatever
// its refresh rate: the speed setting is pixels per step, so speed 4 looks the
// same on a 60 Hz and a 144 Hz monitor. The steps are due on a fixed grid from
// the first one, so waits cut short by input do not shift the ones after.
// No clock of its own: the backend tells the time and waits (a Qt timer, a
// Win32 waitable timer), so the pacer links nothing platform-specific.
#include <chrono>
#include <cstdint>

namespace cindrel {

class FramePacer {
public:
    using Time = std::chrono::nanoseconds;  // on the backend's monotonic clock
    static constexpr int kStepsPerSecond = 60;

    // What a backend lends the pacer.
    class Waiter {
    public:
        virtual ~Waiter() = default;
        virtual Time now() = 0;
        // Waits until `deadline`, or less when input or a signal arrives (then
        // returns true so the step goes ahead at once).
        virtual bool waitUntil(Time deadline) = 0;
    };

    // Returns when the next step is due: at once for the first step and for
    // one that fell more than a step behind (it starts the grid afresh rather
    // than rushing to catch up), at once also when input arrives while waiting.
    void pace(Waiter& waiter);

private:
    // When the step after the last paced one is due.
    Time nextDue() const;

    bool started_ = false;
    Time origin_{};
    std::int64_t step_ = 0;  // of the last paced step, counted from origin_
};

}  // namespace cindrel
