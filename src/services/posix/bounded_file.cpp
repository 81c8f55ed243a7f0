/*
 * Reads a regular file whole into memory under a byte limit, or gives a reason in words. Kind and
 * size are asked of the open descriptor, so the checks and the reads concern the same file even if
 * the path is replaced meanwhile. The size only sets the first buffer; the limit is checked again
 * on the bytes that arrive.
 */
#include "bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace cindrel::posix {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    return "it is not a regular file";
}

BoundedRead refused(std::string why) { return {std::nullopt, false, std::move(why)}; }

}  // namespace

// Uses a larger unit only for exact multiples, so no limit is rounded: 1048576 gives "1 MiB", 1536
// gives "1536 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes >= (std::size_t(1) << 30) && bytes % (std::size_t(1) << 30) == 0)
        return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (std::size_t(1) << 20) && bytes % (std::size_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

BoundedRead readBounded(const std::string& path, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO with no writer would wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return {std::nullopt, true, std::strerror(error)};
        return refused(std::strerror(error));
    }
    struct stat info {};
    BoundedRead result;
    if (::fstat(fd, &info) != 0) {
        result = refused(std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        result = refused(kindOf(info.st_mode));
    } else if (std::uint64_t(info.st_size) > limit) {
        result = refused("it is larger than " + sizeText(limit));
    } else {
        std::string bytes(std::size_t(info.st_size), '\0');
        std::size_t have = 0;
        for (;;) {
            // Room for one byte beyond the limit tells a full file from one too large. With a
            // limit of 100 and 100 bytes read, the buffer grows to 101: end of file accepts them,
            // while one more byte fills it and the next resize changes nothing.
            if (have == bytes.size()) bytes.resize(std::min(limit + 1, bytes.size() + 4096));
            if (have == bytes.size()) break;  // past the limit
            const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = refused(std::strerror(errno));
                break;
            }
            if (n == 0) break;
            have += std::size_t(n);
        }
        // An empty reason means the loop ended without a read error.
        if (result.why.empty()) {
            if (have > limit) result = refused("it is larger than " + sizeText(limit));
            else {
                bytes.resize(have);
                result.bytes = std::move(bytes);
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace cindrel::posix
