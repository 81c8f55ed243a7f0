#pragma once
// What the program asks of the desktop session before a saver run.
//
// Implements:
// - waylandSession: the environment says this is a Wayland session
//   (WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland);
// - askSaverScreen: every question whose answer decides whether /s starts,
//   asked before the first answer is awaited, so that they cost the three
//   round trips their order needs and not one each; it changes nothing on the
//   display, and asks ahead for the extensions the run uses next:
//   - xwayland: the X server is Xwayland, whose root window holds none of the
//     Wayland desktop, whatever the environment says: known by its extension
//     where it has one, else by its RandR outputs' names (XWAYLAND0,
//     XWAYLAND1, ...), which every version gives them;
//   - the root's pixel format (see screenDrawable in x11_platform.h);
//   - whether the X server's own saver is showing;
// - resetServerSaver: a reset of the X server's own saver, so the desktop
//   snapshot is the desktop and not its pattern.
#include <xcb/xcb.h>

#include <optional>

#include "pixel_format.h"
#include "x11_connection.h"

namespace cindrel::x11 {

bool waylandSession();

struct SaverScreen {
    bool xwayland = false;
    std::optional<PixelFormat> rootFormat;
    bool serverSaverShowing = false;
};
SaverScreen askSaverScreen(const X11Connection& connection);

// Asks ahead, without waiting, for the extensions a run on the connection
// uses (RandR, MIT-SCREEN-SAVER, MIT-SHM, BIG-REQUESTS).
void prefetchExtensions(xcb_connection_t* connection);

// Only where it shows: a reset also counts as activity, which an idle
// launcher watching the server must not see for nothing.
void resetServerSaver(xcb_connection_t* connection);

}  // namespace cindrel::x11
