#pragma once
// Keyboard and pointer held by the saver window for the whole run.
//
// Implements:
// - grabs whose replies are checked: Qt's own pointer grab (XInput 2) counts a
//   grab the server refused as taken, so a saver that started while another
//   client held the pointer never asked for it again;
// - retry(): asks again for whatever is not held yet, at every step;
// - the keyboard bound: keys typed to wake the saver must never reach the
//   window behind it, so a keyboard not held within about a second of showing
//   ends the run;
// - released when it goes, and by the server if the process dies;
// - nothing to hold where Qt does not run on X11 (offscreen tests).
#include <chrono>
#include <vector>

class QWindow;
struct xcb_connection_t;

namespace cindrel::qt {

class X11InputGrab {
public:
    // On a window just shown; the bound counts from here.
    explicit X11InputGrab(QWindow& window);
    ~X11InputGrab();
    X11InputGrab(const X11InputGrab&) = delete;
    X11InputGrab& operator=(const X11InputGrab&) = delete;

    // False once the keyboard has not been held within the bound.
    bool retry();

private:
    bool grabKeyboard();
    bool grabPointer();

    QWindow& window_;
    xcb_connection_t* connection_ = nullptr;
    unsigned windowId_ = 0;
    std::vector<int> pointers_;  // XInput 2 master pointers; empty: the core pointer
    bool keyboard_ = false, pointer_ = false;
    std::chrono::steady_clock::time_point shown_;
};

}  // namespace cindrel::qt
