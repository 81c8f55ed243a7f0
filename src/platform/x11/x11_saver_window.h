#pragma once
// The full-screen saver window on X11, straight on xcb.
//
// Implements:
// - coverScreen (done as the window is made, in the claim's round trips): an
//   override-redirect window over the root window's whole area (every
//   monitor, in device pixels) that the window manager never touches, titled "Cindrel", with no background (it shows what was there
//   until the first put) and a blank cursor while the cursor count is below
//   zero; the back image lives in the presenter (XcbPresenter: a MIT-SHM
//   segment, or plain memory);
// - snapshotDesktop: the root's pixels straight into the back image, before showing;
// - show: maps the window above its siblings, puts the whole back image once,
//   grabs keyboard and pointer (X11InputGrab, retried at every yield until
//   held), and queues one mouse move at the pointer's position;
// - staying on top: a VisibilityNotify saying the window is covered, or
//   another top-level window mapped or restacked (the root's
//   SubstructureNotify), raises it above its siblings again at the next step;
// - present: the listed rectangles at once, never waiting;
// - yield: paces the steps at 60 a second (FramePacer) in a ppoll on the
//   connection (X11EventWait), so input and a termination signal end the wait
//   at once; the first step and a late one do not wait; input is queued and
//   handed to the core only here, so handlers never run outside a yield; a
//   termination signal or a lost connection ends the run as a key does; a
//   keyboard that cannot be held ends it too (one line on standard error,
//   exit status 1);
// - the monitors: RandR's screen change, or the root window resized, is
//   reported to the core as a change of the layout;
// - a window of another pixel layout than the back image's words: nothing is
//   drawn (one line on standard error), the run goes on until input ends it.
#include <memory>

#include "platform/platform.h"
#include "x11_connection.h"

namespace cindrel::x11 {

class X11SaverClaim;

// The window, made once `claim` holds the display (nullptr when another saver
// shows), its screen already covered (coverScreen then has nothing left to do).
std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input, const X11Connection& connection, bool hideCursor,
                                               X11SaverClaim& claim);

}  // namespace cindrel::x11
