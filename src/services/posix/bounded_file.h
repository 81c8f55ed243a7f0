#pragma once
// Files from outside read whole, with a limit: the settings file,
// ~/.xscreensaver, xscreensaver's app-defaults, a picture.
//
// Implements:
// - only a regular file is read: a device (/dev/zero), a FIFO, a socket or a
//   folder is refused before any read that could block or never end (the
//   open does not wait, the kind is asked of the open file itself);
// - a file larger than the limit is refused before it is read, and one that
//   grows past it while it is read is refused as well;
// - what was refused is said in words for a line of its own.
#include <cstddef>
#include <optional>
#include <string>

namespace cindrel::posix {

struct BoundedRead {
    std::optional<std::string> bytes;  // the whole file, or nothing when refused
    bool missing = false;              // there is no such file (no words needed)
    std::string why;                   // why it was refused: "it is a FIFO", "it is larger than 1 MiB", strerror
};

BoundedRead readBounded(const std::string& path, std::size_t limit);

// "1 MiB", "16 KiB", "300 bytes": a limit as a line says it.
std::string sizeText(std::size_t bytes);

}  // namespace cindrel::posix
