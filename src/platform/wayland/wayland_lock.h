#pragma once
// One saver per Wayland session (and one watcher, --idle).
//
// Implements:
// - take(): an exclusive flock on $XDG_RUNTIME_DIR/cindrel-<display>.lock
//   (the watcher's: cindrel-idle-<display>.lock), <display> being
//   WAYLAND_DISPLAY's name; false when another process holds it;
// - the kernel drops the lock when its holder's descriptor closes, however the
//   process ends, so a crashed saver never keeps the next one away;
// - without XDG_RUNTIME_DIR (no session to speak of) every take succeeds.
#include <string>

namespace cindrel::wayland {

class SessionLock {
public:
    static constexpr const char* kSaver = "cindrel";
    static constexpr const char* kWatcher = "cindrel-idle";

    explicit SessionLock(const char* kind = kSaver) : kind_(kind) {}
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    bool take();
    // The lock file's path; empty without XDG_RUNTIME_DIR.
    std::string path() const;

private:
    const char* kind_;
    int fd_ = -1;
};

}  // namespace cindrel::wayland
