#pragma once
// The ScreenCast portal's restore token, kept between runs: the grant the
// user gave at `cindrel --grant`, good for one session; each session gives a
// new one, kept in its place.
//
// Implements: the file $XDG_STATE_HOME/cindrel/screencast-token (the state
// folder ~/.local/state when XDG_STATE_HOME is unset or not absolute), its
// folder made 0700 when missing; written whole (posix/whole_file.h), mode 0600.
#include <string>

namespace cindrel::wayland {

std::string restoreTokenPath();

// The kept token; empty when there is none.
std::string readRestoreToken();

// 0, or the errno of the step that failed. An empty token removes the file.
int keepRestoreToken(const std::string& token);

}  // namespace cindrel::wayland
