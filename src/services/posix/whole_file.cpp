#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace cindrel::posix {

namespace {

// A temporary name in the target's folder, hidden, that no reader takes for the target.
std::vector<char> temporaryName(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::string name = folder + "/." + base + ".new-XXXXXX";
    return std::vector<char>(name.begin(), name.end() + 1);
}

// The errno of a failed call, never 0 (a short write sets none).
int lastError() { return errno != 0 ? errno : EIO; }

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return lastError();
        bytes.remove_prefix(std::size_t(n));
    }
    return 0;
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int canCreateBeside(const std::string& path) {
    std::vector<char> name = temporaryName(path);
    const int fd = mkstemp(name.data());
    if (fd < 0) return lastError();
    ::close(fd);
    ::unlink(name.data());
    return 0;
}

int replaceWhole(const std::string& path, std::string_view bytes) {
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
    return replaceWhole(path, bytes, mode);
}

int replaceWhole(const std::string& path, std::string_view bytes, unsigned mode) {
    std::vector<char> name = temporaryName(path);
    // mkostemp makes the new file 0600, so it is never more open than `mode`.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return lastError();
    int error = writeAll(fd, bytes);
    if (!error && ::fchmod(fd, mode_t(mode)) != 0) error = lastError();
    // The data must be on the disk before the name points at it: a rename that
    // lands first would leave an empty file after a crash.
    if (!error && ::fsync(fd) != 0) error = lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    if (!error && ::rename(name.data(), path.c_str()) != 0) error = lastError();
    if (error) {
        ::unlink(name.data());
        return error;
    }
    // The rename itself lasts once the folder is on the disk; the file is
    // already whole either way, so a folder that cannot be synced is no failure.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

}  // namespace cindrel::posix
