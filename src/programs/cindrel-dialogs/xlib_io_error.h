#pragma once
// Xlib's fatal I/O error (the X server gone) for the dialogs program: Qt opens
// an Xlib display beside its xcb connection, and Xlib's own handler prints two
// lines and exits. Qt's xcb plugin puts a handler of its own in place as it
// connects, which falls back on Xlib's; ours is put back as soon as Qt has
// connected (a QCoreApplication pre-routine), before the rest of its start.
// Kept apart so no Xlib macro meets the rest of the program.

namespace cindrel::qt {

// `gone` runs in place of Xlib's handler (and Qt's); it must not return.
// Call before the QApplication is made.
void onXlibIoError(void (*gone)());

}  // namespace cindrel::qt
