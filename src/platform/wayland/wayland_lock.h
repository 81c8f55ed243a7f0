#pragma once
// One saver per Wayland session.
//
// Implements:
// - take(): an exclusive flock on $XDG_RUNTIME_DIR/cindrel-<display>.lock,
//   <display> being WAYLAND_DISPLAY's name; false when another process holds it;
// - the kernel drops the lock when its holder's descriptor closes, however the
//   process ends, so a crashed saver never keeps the next one away;
// - without XDG_RUNTIME_DIR (no session to speak of) every take succeeds.
#include <string>

namespace cindrel::wayland {

class SessionLock {
public:
    SessionLock() = default;
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    bool take();
    // The lock file's path; empty without XDG_RUNTIME_DIR.
    static std::string path();

private:
    int fd_ = -1;
};

}  // namespace cindrel::wayland
