// The watcher's decisions on a fake clock: when a start comes, and when none may.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/idle/idle_watch.h"

namespace cindrel {
namespace {

constexpr IdleTime kTimeout = 1000;

// One thing that happens at a time, as the watcher's loop reports it.
struct Happening {
    enum Kind { Armed, Idle, Active, Hold, Release, Wake, RunEnded } kind;
    IdleTime at;
};

// Runs `script` as the watcher's loop would: a rearm asked for is done at
// once, and a wake asked for happens at its time unless a later happening in
// the script comes first. Gives the times of the starts.
std::vector<IdleTime> starts(const std::vector<Happening>& script) {
    IdleWatch watch(kTimeout);
    std::vector<IdleTime> result;
    std::optional<IdleTime> wake;
    auto take = [&](IdleStep step, IdleTime now) {
        if (step.start) result.push_back(now);
        if (step.rearm) watch.armed(now);
        wake = step.wakeAt;
    };
    for (const Happening& h : script) {
        while (wake && *wake <= h.at) {
            const IdleTime at = *wake;
            take(watch.woke(at), at);
        }
        switch (h.kind) {
            case Happening::Armed: take(watch.armed(h.at), h.at); break;
            case Happening::Idle: take(watch.idle(h.at), h.at); break;
            case Happening::Active: take(watch.active(h.at), h.at); break;
            case Happening::Hold: take(watch.inhibited(h.at, true), h.at); break;
            case Happening::Release: take(watch.inhibited(h.at, false), h.at); break;
            case Happening::Wake: take(watch.woke(h.at), h.at); break;
            case Happening::RunEnded: take(watch.runEnded(h.at), h.at); break;
        }
    }
    return result;
}

using H = Happening;

TEST(IdleWatch, StartsOnlyAFullTimeoutAfterArmingAndNeverDuringARunOrAHold) {
    const struct {
        const char* name;
        std::vector<Happening> script;
        std::vector<IdleTime> expected;
    } cases[] = {
        {"idle for the timeout", {{H::Armed, 0}, {H::Idle, 1000}}, {1000}},
        {"activity before the timeout: the source says idle later",
         {{H::Armed, 0}, {H::Active, 900}, {H::Idle, 1900}}, {1900}},
        {"idle already when armed (a server idle since before): waits the full timeout",
         {{H::Armed, 0}, {H::Idle, 10}, {H::Wake, 5000}}, {1000}},
        {"idle already when armed, then input before the timeout: no start",
         {{H::Armed, 0}, {H::Idle, 10}, {H::Active, 500}, {H::Wake, 5000}}, {}},
        {"idle during a run is not a second start", {{H::Armed, 0}, {H::Idle, 1000}, {H::Idle, 1500}}, {1000}},
        // The nudge during the run: the source's idle came during the run, the
        // key at 2500 ended it; only the source armed afresh at the end counts.
        {"after a run: a full timeout from its end",
         {{H::Armed, 0}, {H::Idle, 1000}, {H::Active, 1400}, {H::Idle, 2400}, {H::RunEnded, 2500},
          {H::Idle, 2587}, {H::Wake, 3400}, {H::Wake, 6000}},
         {1000, 3500}},
        {"after a run, input again before the timeout: no start",
         {{H::Armed, 0}, {H::Idle, 1000}, {H::RunEnded, 2000}, {H::Idle, 2100}, {H::Active, 2900}, {H::Wake, 9000}},
         {1000}},
        {"held: no start; released: a full timeout later",
         {{H::Armed, 0}, {H::Hold, 100}, {H::Idle, 1000}, {H::Wake, 4000}, {H::Release, 5000}, {H::Wake, 9000}},
         {6000}},
        {"released, then input before the timeout: no start",
         {{H::Armed, 0}, {H::Hold, 100}, {H::Idle, 1000}, {H::Release, 5000}, {H::Active, 5500}, {H::Wake, 9000}},
         {}},
        {"held and released before the timeout: the source's own idle starts it",
         {{H::Armed, 0}, {H::Hold, 100}, {H::Release, 200}, {H::Idle, 1000}, {H::Wake, 9000}}, {1200}},
        {"a hold taken during a run keeps the next one away",
         {{H::Armed, 0}, {H::Idle, 1000}, {H::Hold, 1200}, {H::RunEnded, 1500}, {H::Idle, 2500}, {H::Wake, 9000}},
         {1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(starts(c.script), c.expected);
    }
}

TEST(IdleWatch, ARunsEndAsksForTheSourceArmedAfresh) {
    IdleWatch watch(kTimeout);
    watch.armed(0);
    EXPECT_TRUE(watch.idle(1000).start);
    EXPECT_TRUE(watch.running());
    const IdleStep end = watch.runEnded(2000);
    EXPECT_TRUE(end.rearm);
    EXPECT_FALSE(end.start);
    EXPECT_FALSE(watch.running());
}

}  // namespace
}  // namespace cindrel
