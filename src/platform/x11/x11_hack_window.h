#pragma once
// The saver window of an xscreensaver hack: a window someone else made (the
// daemon's, the preview box of its settings program, or the root).
//
// Implements:
// - coverScreen: the back image takes the window's size, in the presenter's
//   memory (XcbPresenter); the window itself is never moved, mapped, raised,
//   grabbed or given a cursor;
// - snapshotDesktop: what the user's xscreensaver image settings choose
//   (xscreensaver/xscreensaver_prefs.h). With grabbing allowed, the pixmap the
//   daemon left in the window's _SCREENSAVER_SCREENSHOT property, copied into
//   the window by the server at once (the first picture) and straight into
//   the back image, or scaled to the window's size when the two differ (the
//   preview box gets a full-screen picture); without it, for the root, its own
//   contents (the desktop); read by the presenter's one pixel reader. Else,
//   and where nothing came of those, the built-in picture, drawn in bands by
//   a few threads at once, each band put in the window as it is done (the
//   first touches of the fresh segment, this process's and the server's, are
//   most of its cost);
// - show: the whole back image into the window, straight away, unless the
//   snapshot put it there already;
// - present: the listed rectangles through XcbPresenter, at once;
// - yield: paces the steps at 60 a second in a ppoll on the connection
//   (X11EventWait), as the saver's own window does, and repaints what was
//   exposed from the back image; a ConfigureNotify with a new size scales
//   the back image as it is to that size and shows it whole; a termination signal, the window's
//   DestroyNotify or a lost connection asks the run to end, and in the
//   daemon's own window so does the daemon's status on the root saying it no
//   longer blanks (_SCREENSAVER_STATUS), checked four times a second. Input is not
//   listened to: the daemon owns the keyboard and the pointer and ends the
//   hack itself;
// - the end: on the root (a hack run by hand) the root is cleared with
//   exposures, so the desktop's background is drawn again; a daemon's window
//   is left as it is.
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "x11_connection.h"

namespace cindrel::x11 {

// `window`: the X window to draw into; 0 for the root window. Throws
// std::runtime_error, before anything of the window is touched, when there is
// no such window, or it is a pixmap or an InputOnly window, or its pixels are
// not the presenter's (not TrueColor of depth 16, 24 or 32).
std::unique_ptr<SaverWindow> createHackWindow(SaverInput& input, const X11Connection& connection,
                                              std::uint32_t window);

}  // namespace cindrel::x11
