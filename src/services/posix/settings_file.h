#pragma once
// Where the Linux settings store keeps an application's settings: one INI file
// per application, found the same way by the run's reader and the dialogs' store.
//
// Implements:
// - $XDG_CONFIG_HOME/cindrel/<application>.ini, or ~/.config/cindrel/ when
//   XDG_CONFIG_HOME is unset, empty or not absolute (relative paths are to be
//   ignored, as the base-directory rules say);
// - ~ is HOME, or the home folder of the password database when HOME is unset
//   or empty (a service, cron, a stripped environment), so the settings never
//   go to /.config.
#include <string>
#include <string_view>

namespace cindrel::posix {

std::string settingsFileFor(std::string_view application);

// Whether the path exists and is not a regular file (a FIFO would block an
// open until a writer comes, and a device is not ours to read); a symbolic
// link to a regular file is fine.
bool existsAndIsNotRegular(const std::string& path);

}  // namespace cindrel::posix
