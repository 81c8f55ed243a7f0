#pragma once
// What asks the screen to stay on, for the watcher (--idle) on every display
// (beside the sd-bus loader it shares with the portal path, on X11 too).
//
// Implements:
// - where no one owns org.freedesktop.ScreenSaver on the session bus (X11
//   without a desktop, sway), the watcher owns it: Inhibit(application,
//   reason) gives a cookie, UnInhibit(cookie) gives it back, on the object
//   paths programs use (/org/freedesktop/ScreenSaver and /ScreenSaver); an
//   inhibition is also given back when its caller leaves the bus
//   (NameOwnerChanged), so a player that dies never keeps the saver away;
// - where GNOME's session manager runs (whoever owns the name), that
//   manager's IsInhibited with the idle flag (8), asked again at each
//   InhibitorAdded and InhibitorRemoved;
// - null where there is no session bus, or its owner is another desktop's,
//   whose own inhibitions its idle notifications honour.
#include <memory>

#include "services/posix/idle_watcher.h"

namespace cindrel::wayland {

std::unique_ptr<posix::InhibitionSource> openSessionInhibitions();

}  // namespace cindrel::wayland
