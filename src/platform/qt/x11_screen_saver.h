#pragma once
// The X server's own screen saver, switched through its timeout.
//
// Implements:
// - off: remembers the timeout found and sets it to 0 (the server never blanks);
// - on: puts back the timeout found, whatever it was (0 stays 0);
// - active(): the server's timeout is not 0;
// - a connection of its own (XOpenDisplay), so it never depends on Qt's;
// - without an X server (offscreen tests) a switch kept in the process.
struct _XDisplay;

namespace cindrel::qt {

// Whether the X server named by DISPLAY accepts a connection now.
bool canOpenDisplay();

class X11ScreenSaver {
public:
    // `useX`: whether there is an X server to talk to.
    explicit X11ScreenSaver(bool useX);
    // Puts back the timeout found if it is still switched off, so no way out
    // of the program leaves the server's screen saver disabled.
    ~X11ScreenSaver();
    X11ScreenSaver(const X11ScreenSaver&) = delete;
    X11ScreenSaver& operator=(const X11ScreenSaver&) = delete;

    bool active();
    void setActive(bool on);

private:
    _XDisplay* display_ = nullptr;
    bool off_ = false;
    int found_ = 0;  // the timeout when it was switched off
    bool inProcessActive_ = true;  // without an X server
};

}  // namespace cindrel::qt
