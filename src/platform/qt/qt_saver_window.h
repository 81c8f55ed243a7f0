#pragma once
// The full-screen saver window on Qt and X11.
//
// Implements:
// - coverScreen: a frameless window over the whole primary screen that bypasses
//   the window manager and stays on top, as X screen savers do;
// - the back image: a QImage (Format_RGB32, the core's 0xFFRRGGBB) that the core
//   draws into directly and the window paints from;
// - snapshotDesktop: QScreen::grabWindow(0) into the back image, before showing;
// - show: maps the window, grabs keyboard and pointer (X11InputGrab, retried at
//   every yield until held), and queues one mouse move at the pointer's position;
// - present: shows only the changed rectangle, at once, paced to the display's
//   refresh (FramePacer): straight to the X window (XcbPresenter) where its
//   pixels match, else by a synchronous widget repaint; the widget still
//   repaints itself from the back image on show and on any expose;
// - yield: runs pending events; input is queued by the widget and handed to
//   the core only here, so handlers never run outside a yield; a termination
//   signal counts as a key; a keyboard that cannot be held ends the run (one
//   line on standard error, exit status 1).
#include <memory>

#include "platform/platform.h"

namespace cindrel::qt {

std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input);

}  // namespace cindrel::qt
