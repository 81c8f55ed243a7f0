#pragma once
// What the program asks of the desktop session before a saver run.
//
// Implements:
// - waylandSession: the environment says this is a Wayland session
//   (WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland);
// - isXwayland: the X server is Xwayland, whose root window holds none of the
//   Wayland desktop, whatever the environment says: known by its extension
//   where it has one, else by its RandR outputs' names (XWAYLAND0,
//   XWAYLAND1, ...), which every version gives them;
// - resetServerSaver: a reset of the X server's own saver when it is showing,
//   so the desktop snapshot is the desktop and not its pattern.
#include <xcb/xcb.h>

namespace cindrel::x11 {

bool waylandSession();

bool isXwayland(xcb_connection_t* connection, xcb_window_t root);

void resetServerSaver(xcb_connection_t* connection, xcb_window_t root);

}  // namespace cindrel::x11
