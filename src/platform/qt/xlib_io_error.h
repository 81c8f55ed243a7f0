#pragma once
// Xlib's fatal I/O error (the X server gone) for the dialogs program: Qt opens
// an Xlib display beside its xcb connection, and Xlib's own handler prints two
// lines and exits. Kept apart so no Xlib macro meets the rest of the program.

namespace cindrel::qt {

// `gone` runs in place of Xlib's handler; it must not return.
void onXlibIoError(void (*gone)());

}  // namespace cindrel::qt
