#pragma once
// Where the watcher (cindrel --idle) learns that the user is idle: the X
// server's idle counter, the compositor's idle notifications, GNOME's idle
// monitor. Each backend gives one; the watcher's loop (services/posix/idle_watcher.cpp)
// waits on its descriptor and hands what it says to IdleWatch.
#include <chrono>
#include <string>
#include <vector>

namespace cindrel {

enum class IdleEvent { Idle, Active };

class IdleSource {
public:
    virtual ~IdleSource() = default;

    // Tell Idle once there has been no input for `timeout`, counted from now
    // at the earliest, and Active at the next input after that; whatever was
    // armed or said before is dropped. A source already idle for longer says
    // Idle at once (the watcher still waits the full timeout from now).
    virtual void arm(std::chrono::milliseconds timeout) = 0;
    // The descriptor to wait on for readability.
    virtual int fd() const = 0;
    // Before a wait: what is still to be sent, sent. False when the display went away.
    virtual bool prepare() = 0;
    // After a wait (`readable`: whether fd() was): what came, in order, appended
    // to `events`. False when the display went away.
    virtual bool dispatch(bool readable, std::vector<IdleEvent>& events) = 0;
    // Why the display went away, for the watcher's one line.
    virtual std::string lostText() const = 0;
};

}  // namespace cindrel
