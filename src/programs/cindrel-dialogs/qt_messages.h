#pragma once
// What Qt says while it opens its display, for the dialogs program, which has
// one line of its own for a display that cannot be opened (main.cpp says it):
// every message is held back, and given out as Qt would have (its category
// kept) once the display is open; Qt's fatal message, its answer to a display
// it cannot reach, goes to `cannotOpen` in place of Qt's abort. Afterwards
// every message goes to Qt's own handler, but Qt's "QStandardPaths:
// XDG_RUNTIME_DIR not set", at any time: Qt goes on without the folder and
// the user has nothing to do about it. (A server that goes away later is
// judged by server_judge.h.) The handler may be called from any thread;
// `cannotOpen` must not return.

namespace cindrel::qt {

// Before the QApplication.
void holdWhileOpening(void (*cannotOpen)());
// Once the QApplication is made: what was held is given out.
void openingDone();

}  // namespace cindrel::qt
