#pragma once
// What Qt says, sorted for the dialogs program, which has one line of its own
// for a display that cannot be opened or that goes away (main.cpp says them).
//
// Implements:
// - while Qt opens its display: every message held back, and given out as Qt
//   would have (its category kept) once the display is open; Qt's fatal
//   message, its answer to a display it cannot reach, goes to `cannotOpen`
//   in place of Qt's abort;
// - once open: Qt's "The X11 connection broke" goes to `gone`; a message of
//   Qt's xcb plugin (qt.qpa.xcb), which it gives when a request fails, also
//   in the moment before it sees the server gone, is held for a moment and
//   then given out where `serverGone` says the server is still there, and
//   goes to `gone` where it is not; so are those held at the end;
// - Qt's "QStandardPaths: XDG_RUNTIME_DIR not set" dropped: Qt goes on
//   without it and the user has nothing to do about it;
// - every other message to Qt's own handler, as Qt would give it.
// The handlers may be called from any thread; `cannotOpen` and `gone` must
// not return.

namespace cindrel::qt {

struct MessageRoutes {
    void (*cannotOpen)() = nullptr;
    void (*gone)() = nullptr;
    // Whether the X server has gone (false where there is none to ask).
    bool (*serverGone)() = nullptr;
};

// Before the QApplication.
void routeMessages(const MessageRoutes& routes);
// Once the QApplication is made: what was held while opening is given out.
void openingDone();
// At the program's end: whatever is still held, given out or dropped as above.
void releaseHeldMessages();

}  // namespace cindrel::qt
