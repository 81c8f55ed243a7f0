#pragma once
// The full-screen saver window on Qt and X11.
//
// Implements:
// - coverScreen: a frameless QWindow over the X root window's whole area (every
//   monitor, in device pixels, never scaled) that bypasses the window manager
//   and stays on top, as X screen savers do; the back image lives in the
//   presenter (XcbPresenter: a MIT-SHM segment, or plain memory), or in a QImage
//   without X (Qt's offscreen platform) or with an unusual pixel layout;
// - snapshotDesktop: the root's pixels straight into the back image, before showing;
// - show: maps the window, puts the whole back image once, grabs keyboard and
//   pointer (X11InputGrab, retried at every yield until held), and queues one
//   mouse move at the pointer's position;
// - present: the listed rectangles at once, never waiting;
// - yield: paces the steps at 60 a second (FramePacer) by waiting inside Qt's
//   event loop, so input and a termination signal end the wait at once; the
//   first step and a late one do not wait; input is queued by the window and
//   handed to the core only here, so handlers never run outside a yield; a
//   termination signal ends the run as a key does; a keyboard that cannot be
//   held ends it too (one line on standard error, exit status 1).
#include <memory>

#include "platform/platform.h"

namespace cindrel::qt {

std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input);

}  // namespace cindrel::qt
