#pragma once
// What the program asks of the desktop session before a saver run.
//
// Implements:
// - waylandWithoutX: a Wayland session where no X server shows the desktop
//   (none reachable, or only Xwayland, whose root holds none of it), asked on
//   a connection of its own that is closed again at once;
// - resetServerSaver: a reset of the X server's own saver when it is showing,
//   so the desktop snapshot is the desktop and not its pattern.
#include <xcb/xcb.h>

namespace cindrel::x11 {

bool waylandWithoutX();

void resetServerSaver(xcb_connection_t* connection, xcb_window_t root);

}  // namespace cindrel::x11
