#pragma once
// One holder per session of a named lock: one saver per Wayland session.
//
// Implements:
// - the lock is an exclusive flock on $XDG_RUNTIME_DIR/<name>.lock, used only
//   where that folder is the user's own (a folder, not a link, owned by the
//   user, no access for group or others), and the file only where it is a
//   regular file of the user's, opened without following a link;
// - elsewhere (no runtime folder, someone else's, a shared one such as /tmp,
//   a planted link or file) an abstract Unix socket named for the user and
//   <name>, which needs no folder at all; a file that cannot be trusted is
//   said in one line, and the socket is used in its place;
// - a socket name bound by another user keeps no saver away: that is said in
//   one line, and take() succeeds;
// - the kernel drops either when its holder's descriptor closes, however the
//   process ends, so a crashed holder never keeps the next one away.
#include <string>

namespace cindrel::posix {

class SessionLock {
public:
    // `name` is used in a file name and a socket name: no '/'.
    explicit SessionLock(std::string name) : name_(std::move(name)) {}
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    // False when another process of the same user holds the lock.
    bool take();

    // $XDG_RUNTIME_DIR when it is a folder only the user can reach, else empty.
    static std::string privateRuntimeFolder();

private:
    enum class Taken { Yes, HeldByUs, Unusable };
    Taken takeFile(const std::string& folder);
    Taken takeSocket();

    std::string name_;
    int fd_ = -1;
};

}  // namespace cindrel::posix
