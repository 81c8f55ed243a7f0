#pragma once
// Files written whole or not at all: the bytes go to a new file beside the
// target, every write and the fsync are checked, and only then is the new file
// renamed over the target. A failure removes the new file and leaves the
// target as it was. Used by the settings store, cindrel-render and
// --add-to-xscreensaver.
#include <string>
#include <string_view>

namespace cindrel::posix {

// 0 when `path` now holds exactly `bytes`, else the errno of the step that failed.
// A new file takes the old one's permissions, or 0666 less the umask.
int replaceWhole(const std::string& path, std::string_view bytes);
// The same with `mode` whatever the old file had: a secret is never readable
// by others, not even for the moment between the write and a chmod.
int replaceWhole(const std::string& path, std::string_view bytes, unsigned mode);

// Whether a new file can be made in the folder of `path`: 0, or the errno.
// Nothing is left behind.
int canCreateBeside(const std::string& path);

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

}  // namespace cindrel::posix
