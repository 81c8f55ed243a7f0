#pragma once
// The X server's own screen saver, held off for as long as this program wants.
//
// Implements:
// - off: a suspension of this client's (MIT-SCREEN-SAVER's XScreenSaverSuspend),
//   which the server counts per client and lifts when the connection closes,
//   however the process ends (SIGKILL and crashes included);
// - on: lifts that suspension; the user's timeout is never written;
// - without the extension (version 1.1 or later): the timeout set to 0 and put
//   back as found, which only an orderly exit undoes; a 0 found is never
//   written back, so a run that overlapped another cannot leave the 0 behind;
// - active(): whether this program has activation on, that is, holds no
//   suspension; another client's suspension or a timeout of 0 set by the user
//   is theirs, so "putting back what was found" never switches anything of theirs;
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
    // Switches activation back on if it is still off, so no orderly way out
    // of the program leaves the server's screen saver held off.
    ~X11ScreenSaver();
    X11ScreenSaver(const X11ScreenSaver&) = delete;
    X11ScreenSaver& operator=(const X11ScreenSaver&) = delete;

    bool active() const { return !off_; }
    void setActive(bool on);

private:
    _XDisplay* display_ = nullptr;
    bool suspend_ = false;  // the server offers XScreenSaverSuspend
    bool off_ = false;
    int found_ = 0;  // the timeout when it was switched off, without the extension
};

}  // namespace cindrel::qt
