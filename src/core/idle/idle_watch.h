#pragma once
// When the watcher (cindrel --idle) starts the saver: the decisions alone, on
// times the caller gives, so a fake clock can drive them.
//
// Implements:
// - a start only when the idle source has said "idle for the timeout" since it
//   was last armed, no inhibition is held, no run is going on, and a full
//   timeout has passed since the source was armed;
// - the source armed afresh at the watcher's start and at the end of every run,
//   so what it said during a run (a nudge the saver ignored, then the timeout
//   passing again) never starts a run right after the key that ended one;
// - an inhibition released: a full timeout from the release before a start,
//   as if the user had been active then;
// - the one time the caller must wake at, when a start waits for it.
#include <cstdint>
#include <optional>

namespace cindrel {

// Milliseconds on a monotonic clock.
using IdleTime = std::int64_t;

struct IdleStep {
    bool start = false;  // run the saver now
    bool rearm = false;  // arm the source afresh now, then call armed()
    std::optional<IdleTime> wakeAt;  // call woke() at this time (none: wait for the source)
};

class IdleWatch {
public:
    explicit IdleWatch(IdleTime timeout) : timeout_(timeout) {}

    IdleTime timeout() const { return timeout_; }
    bool running() const { return running_; }

    // The source now measures from `now`; anything it said before is void.
    IdleStep armed(IdleTime now);
    // The source: no input for the timeout.
    IdleStep idle(IdleTime now);
    // The source: input again.
    IdleStep active(IdleTime now);
    // Whether any inhibition is held now.
    IdleStep inhibited(IdleTime now, bool held);
    // The time asked for in wakeAt has come (or passed).
    IdleStep woke(IdleTime now);
    // The saver the last start ran has ended.
    IdleStep runEnded(IdleTime now);

private:
    IdleStep decide(IdleTime now);

    IdleTime timeout_;
    IdleTime earliest_ = 0;  // no start before this
    bool idle_ = false;
    bool held_ = false;
    bool running_ = false;
};

}  // namespace cindrel
