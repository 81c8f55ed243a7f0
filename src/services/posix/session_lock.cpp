/*
 * Keeps one saver per session by holding a descriptor open for as long as the lock is held. take()
 * tries a lock file in the private runtime folder first and goes on to an abstract socket only
 * when the folder or the file is unusable; a file lock held elsewhere ends the attempt. The
 * winning descriptor stays in fd_ until the destructor closes it. Some socket outcomes let the
 * saver run with no lock, and then fd_ stays -1.
 */
#include "session_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/startup/quoted_argument.h"

namespace cindrel::posix {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "cindrel: %s\n", line.c_str()); }

// The abstract socket's address: "\0cindrel-lock-<uid>-<name>", cut to fit.
socklen_t socketAddress(const std::string& name, sockaddr_un& address) {
    // The cleared first byte of sun_path stays zero, which puts the name in Linux's abstract
    // namespace, so no file appears.
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = "cindrel-lock-" + std::to_string(getuid()) + "-" + name;
    const std::size_t length = std::min(text.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, text.data(), length);
    // Every byte within this length is part of an abstract name, zeros included, so only the bytes
    // used are counted.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The user id of the process listening on the abstract name, or -1.
long holderOf(const sockaddr_un& address, socklen_t length) {
    // Non-blocking, so that a full queue at the holder makes connect fail at once instead of
    // waiting.
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return -1;
    long uid = -1;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies the peer's user id and connect needs only a listening socket, so the
    // holder never has to accept or answer.
    if (connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
        uid = long(peer.uid);
    close(probe);
    return uid;
}

}  // namespace

std::string SessionLock::privateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return {};
    struct stat info {};
    if (lstat(runtime, &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    // Mode 0700 passes; 0750 leaves 050 under the mask and is turned down.
    if (info.st_uid != getuid() || (info.st_mode & 077) != 0) return {};
    return runtime;
}

bool SessionLock::take() {
    // A second call would otherwise open the file anew, and its flock would clash with the one
    // this object already holds.
    if (fd_ >= 0) return true;
    if (const std::string folder = privateRuntimeFolder(); !folder.empty()) {
        const Taken taken = takeFile(folder);
        if (taken != Taken::Unusable) return taken == Taken::Yes;
    }
    return takeSocket() == Taken::Yes;
}

SessionLock::Taken SessionLock::takeFile(const std::string& folder) {
    const std::string path = folder + "/" + name_ + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    // fstat looks at the file actually opened, so the checks hold even if the name is given to
    // another file meanwhile.
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        // Zero marks a file that opened but failed the checks, where errno says nothing useful.
        const int error = fd < 0 ? errno : 0;
        if (fd >= 0) close(fd);
        say("the lock file " + quotedArgument(path) + " cannot be trusted (" +
            (error ? std::string(std::strerror(error)) : std::string("not a file of this user's")) +
            "); a lock of its own keeps a second saver away instead");
        return Taken::Unusable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return Taken::HeldByUs;
    }
    fd_ = fd;
    return Taken::Yes;
}

SessionLock::Taken SessionLock::takeSocket() {
    sockaddr_un address;
    const socklen_t length = socketAddress(name_, address);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Without a socket there is nothing to lock with: the saver runs.
    if (fd < 0) return Taken::Yes;
    // Listening is what lets a later saver connect and learn whose lock this is.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 128) == 0) {
        fd_ = fd;
        return Taken::Yes;
    }
    // Saved first, since close may change errno.
    const int error = errno;
    close(fd);
    if (error != EADDRINUSE) return Taken::Yes;
    // A holder that cannot be asked is taken for the user's own saver.
    const long holder = holderOf(address, length);
    if (holder < 0 || holder == long(getuid())) return Taken::HeldByUs;
    say("another user (user id " + std::to_string(holder) + ") holds this session's lock; the saver runs all the same");
    return Taken::Yes;
}

// The lock file stays in the folder: its presence alone locks nothing.
SessionLock::~SessionLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace cindrel::posix
