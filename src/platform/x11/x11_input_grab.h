#pragma once
// Keyboard and pointer held by the saver window for the whole run.
//
// Implements:
// - grabs whose replies are checked, so a saver that started while another
//   client held the keyboard or the pointer asks for them again;
// - retry(): asks again for whatever is not held yet, at every step;
// - the keyboard bound: keys typed to wake the saver must never reach the
//   window behind it, so a keyboard not held within about a second of showing
//   ends the run;
// - released when it goes, and by the server if the process dies.
#include <xcb/xcb.h>

#include <chrono>
#include <optional>

namespace cindrel::x11 {

class X11InputGrab {
public:
    // On a window just mapped; the bound counts from here. Both grabs are
    // asked for here, their answers read by answer() or the first retry(),
    // so they can travel with other questions.
    X11InputGrab(xcb_connection_t* connection, xcb_window_t window);
    ~X11InputGrab();
    X11InputGrab(const X11InputGrab&) = delete;
    X11InputGrab& operator=(const X11InputGrab&) = delete;

    // Reads the answers asked for and not read yet (waiting for them if need be).
    void answer();
    // False once the keyboard has not been held within the bound.
    bool retry();

private:
    void ask();

    xcb_connection_t* connection_;
    xcb_window_t window_;
    bool keyboard_ = false, pointer_ = false;
    std::optional<xcb_grab_keyboard_cookie_t> keyboardAsked_;
    std::optional<xcb_grab_pointer_cookie_t> pointerAsked_;
    std::chrono::steady_clock::time_point shown_;
};

}  // namespace cindrel::x11
