#pragma once
// The X server's own screen saver, held off for as long as this program wants.
//
// Implements:
// - off: a suspension of this client's (MIT-SCREEN-SAVER's Suspend request),
//   which the server counts per client and lifts when the connection closes,
//   however the process ends (SIGKILL and crashes included);
// - on: lifts that suspension; the user's timeout is never written;
// - without the extension (version 1.1 or later): the timeout set to 0 and put
//   back as found, which only an orderly exit undoes; a 0 found is never
//   written back, so a run that overlapped another cannot leave the 0 behind;
// - active(): whether this program has activation on, that is, holds no
//   suspension; another client's suspension or a timeout of 0 set by the user
//   is theirs, so "putting back what was found" never switches anything of theirs;
// - without a connection (the dialogs on Qt's offscreen platform) a switch kept in the process.
#include <xcb/xcb.h>

#include <optional>

namespace cindrel::x11 {

class X11ScreenSaver {
public:
    // `connection`: null when there is no X server to talk to; it must outlive this.
    explicit X11ScreenSaver(xcb_connection_t* connection);
    // Switches activation back on if it is still off, so no orderly way out
    // of the program leaves the server's screen saver held off.
    ~X11ScreenSaver();
    X11ScreenSaver(const X11ScreenSaver&) = delete;
    X11ScreenSaver& operator=(const X11ScreenSaver&) = delete;

    bool active() const { return !off_; }
    void setActive(bool on);

private:
    bool canSuspend();

    xcb_connection_t* connection_;
    std::optional<unsigned> version_;  // the version's question, not read yet
    bool suspend_ = false;             // the server offers Suspend
    bool off_ = false;
    int found_ = 0;  // the timeout when it was switched off, without the extension
};

}  // namespace cindrel::x11
