/*
 * Turns timed events into steps for the caller. Events that may permit a start update the state
 * and end in decide(), which sets running_ and uses up idle_. No further start comes until the
 * caller reports runEnded(), rearms the source and calls armed().
 */
#include "core/idle/idle_watch.h"

#include <algorithm>

namespace cindrel {

IdleStep IdleWatch::decide(IdleTime now) {
    if (running_ || held_ || !idle_) return {};
    if (now < earliest_) {
        IdleStep step;
        step.wakeAt = earliest_;
        return step;
    }
    running_ = true;
    idle_ = false;
    IdleStep step;
    step.start = true;
    return step;
}

IdleStep IdleWatch::armed(IdleTime now) {
    idle_ = false;
    // With a timeout of 60000, armed(1000) allows a start from 61000 on, that moment included.
    earliest_ = now + timeout_;
    return {};
}

IdleStep IdleWatch::idle(IdleTime now) {
    idle_ = true;
    return decide(now);
}

IdleStep IdleWatch::active(IdleTime) {
    idle_ = false;
    return {};
}

IdleStep IdleWatch::inhibited(IdleTime now, bool held) {
    // Released: the user is taken to have been present until now.
    if (held_ && !held) earliest_ = std::max(earliest_, now + timeout_);
    held_ = held;
    return decide(now);
}

IdleStep IdleWatch::woke(IdleTime now) { return decide(now); }

IdleStep IdleWatch::runEnded(IdleTime) {
    running_ = false;
    idle_ = false;
    IdleStep step;
    step.rearm = true;
    return step;
}

}  // namespace cindrel
