#pragma once
// The saver window of an xscreensaver hack: a window someone else made (the
// daemon's, the preview box of its settings program, or the root).
//
// Implements:
// - coverScreen: the back image takes the window's size, in the presenter's
//   memory (XcbPresenter); the window itself is never moved, mapped, raised,
//   grabbed or given a cursor;
// - snapshotDesktop: what the user's xscreensaver image settings choose
//   (xscreensaver/xscreensaver_prefs.h): with grabbing allowed, the pixmap the
//   daemon left in the window's _SCREENSAVER_SCREENSHOT property, scaled to
//   the window's size when the two differ (the preview box gets a full-screen
//   picture), or for the root its own contents; a random picture from the
//   user's folder; else, and where nothing came of those, the built-in picture;
// - show: the whole back image into the window, straight away;
// - present: the listed rectangles through XcbPresenter, at once;
// - yield: paces the steps at 60 a second inside Qt's event loop (EventWait),
//   as the saver's own window does, and repaints what was exposed from the
//   back image; a termination signal or the window's DestroyNotify asks the
//   run to end, and in the daemon's own window so does the daemon's status
//   on the root saying it no longer blanks (_SCREENSAVER_STATUS), checked
//   four times a second. Input is not listened to: the daemon owns the keyboard and the
//   pointer and ends the hack itself.
#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace cindrel::qt {

// `window`: the X window to draw into; 0 for the root window. Throws
// std::runtime_error when there is no such window.
std::unique_ptr<SaverWindow> createHackWindow(SaverInput& input, std::uint32_t window);

}  // namespace cindrel::qt
