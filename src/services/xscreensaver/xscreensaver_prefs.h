#pragma once
// The Linux program's side of xscreensaver's files, on the C++ library and
// POSIX alone (no toolkit), for every Linux run backend:
// - the user's ~/.xscreensaver and the daemon's app-defaults, read as they are;
// - the picture a hack shows (saver/picture_choice.h decides; this reads the
//   settings and the folder);
// - --add-to-xscreensaver (add_to_xscreensaver.h).
#include <cstddef>
#include <optional>
#include <string>

#include "core/saver/picture_choice.h"

namespace cindrel::xscreensaver {

// $HOME, or the password database's home folder without it.
std::string homeFolder();

// ~/.xscreensaver
std::string userFilePath();

// xscreensaver's files are a few KiB; one larger than this is never read, so
// a huge or sparse one cannot stall a start.
inline constexpr std::size_t kFileLimit = std::size_t(1) << 20;

// The whole of a regular file of at most kFileLimit, or nothing when it is
// missing or unreadable; a refused one is said in one line.
std::optional<std::string> readTextFile(const std::string& path);

// The daemon's app-defaults file (Debian's in /etc/X11/app-defaults), or nothing.
std::optional<std::string> appDefaultsPath();

// What a hack smears, by the user's image settings.
PictureChoice hackPicture();

// A random picture file from the folder and the folders in it, or nothing
// when it holds none. The walk stops after a few thousand entries, so a huge
// tree costs a bounded time at a hack's start.
std::optional<std::string> randomPictureIn(const std::string& folder);

}  // namespace cindrel::xscreensaver
