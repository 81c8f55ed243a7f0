#pragma once
// What the program asks of the desktop session before a saver run, each on a
// connection of its own that is closed again at once.
//
// Implements:
// - waylandWithoutX: a Wayland session where no X server shows the desktop
//   (none reachable), or an X server that is Xwayland, whose root holds none
//   of the Wayland desktop, whatever the environment says;
// - resetServerSaver: XResetScreenSaver when the X server's own saver is
//   showing, so the desktop snapshot is the desktop and not its pattern.

namespace cindrel::qt {

bool waylandWithoutX();

void resetServerSaver();

}  // namespace cindrel::qt
