// The step pacing over a clock the test turns by hand: 60 steps a second
// whatever the work per step, no wait before the first step, input ending a
// wait at once without shifting the later steps, and a late step starting afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "platform/frame_pacer.h"

namespace cindrel {
namespace {

using namespace std::chrono_literals;
using Time = FramePacer::Time;

struct HandClock final : FramePacer::Waiter {
    Time t = 1000s;  // any origin
    std::optional<Time> inputAt;  // input arriving while waiting
    std::vector<Time> deadlines;  // of every wait

    Time now() override { return t; }
    bool waitUntil(Time deadline) override {
        deadlines.push_back(deadline);
        if (inputAt && *inputAt < deadline) {
            t = std::max(t, *inputAt);
            inputAt.reset();
            return true;
        }
        t = deadline;
        return false;
    }
};

TEST(FramePacer, SixtyStepsASecondWhateverTheWorkAndNoWaitBeforeTheFirst) {
    for (const Time work : {Time(0), Time(1ms), Time(16ms), Time(16'666'666ns)}) {
        HandClock clock;
        FramePacer pacer;
        const Time start = clock.t;
        pacer.pace(clock);
        EXPECT_TRUE(clock.deadlines.empty()) << "the first step waited";
        EXPECT_EQ(clock.t, start);
        std::vector<Time> due;
        for (int step = 1; step <= 120; ++step) {
            clock.t += work;
            pacer.pace(clock);
            due.push_back(clock.t - start);
        }
        // Step n goes at n/60 s after the first, to the nanosecond at whole seconds.
        EXPECT_EQ(due[59], Time(1s)) << "work " << work.count() << " ns";
        EXPECT_EQ(due[119], Time(2s)) << "work " << work.count() << " ns";
        for (int n = 1; n <= 120; ++n)
            EXPECT_NEAR(double(due[n - 1].count()), n * 1e9 / 60, 1.0) << "step " << n;
    }
}

TEST(FramePacer, InputEndsTheWaitAtOnceAndLaterStepsKeepTheirTimes) {
    HandClock clock;
    FramePacer pacer;
    const Time start = clock.t;
    pacer.pace(clock);
    pacer.pace(clock);
    EXPECT_EQ(clock.t - start, Time(1s) / 60);
    // A key 5 ms into the next wait: the step goes at once, with no wait after it.
    clock.inputAt = clock.t + 5ms;
    pacer.pace(clock);
    EXPECT_EQ(clock.t - start, Time(1s) / 60 + 5ms);
    EXPECT_EQ(clock.deadlines.size(), 2u);
    // Had the run gone on, its next step would still be on the grid.
    pacer.pace(clock);
    EXPECT_EQ(clock.t - start, Time(3s) / 60);
}

TEST(FramePacer, AStepMoreThanAFrameLateStartsAfreshInsteadOfRushing) {
    HandClock clock;
    FramePacer pacer;
    pacer.pace(clock);
    clock.t += 50ms;  // a stall of three frames
    const Time late = clock.t;
    pacer.pace(clock);
    EXPECT_TRUE(clock.deadlines.empty());
    EXPECT_EQ(clock.t, late);
    pacer.pace(clock);
    EXPECT_EQ(clock.t - late, Time(1s) / 60);
}

}  // namespace
}  // namespace cindrel
