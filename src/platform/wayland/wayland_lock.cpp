#include "wayland_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace cindrel::wayland {

std::string SessionLock::path() const {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    const char* display = std::getenv("WAYLAND_DISPLAY");
    std::string name = display && *display ? display : "wayland-0";
    // WAYLAND_DISPLAY may be a path of its own.
    for (char& c : name)
        if (c == '/') c = '_';
    return std::string(runtime) + "/" + kind_ + "-" + name + ".lock";
}

bool SessionLock::take() {
    if (fd_ >= 0) return true;
    const std::string file = path();
    if (file.empty()) return true;
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file that cannot be made keeps no saver away.
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

SessionLock::~SessionLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace cindrel::wayland
