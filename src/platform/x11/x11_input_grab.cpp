#include "x11_input_grab.h"

#include <optional>

#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

constexpr auto kKeyboardBound = std::chrono::seconds(1);

}  // namespace

X11InputGrab::X11InputGrab(xcb_connection_t* connection, xcb_window_t window)
    : connection_(connection), window_(window), shown_(std::chrono::steady_clock::now()) {
    ask();
}

X11InputGrab::~X11InputGrab() {
    // Answers never read: their grabs may still have been given.
    answer();
    if (keyboard_) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    if (pointer_) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void X11InputGrab::ask() {
    if (!keyboard_ && !keyboardAsked_)
        keyboardAsked_ = xcb_grab_keyboard(connection_, false, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC);
    if (!pointer_ && !pointerAsked_) {
        const std::uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;
        pointerAsked_ = xcb_grab_pointer(connection_, false, window_, events, XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    }
}

void X11InputGrab::answer() {
    if (keyboardAsked_) {
        const auto reply = cindrel::x11::reply(xcb_grab_keyboard_reply(connection_, *keyboardAsked_, nullptr));
        keyboardAsked_.reset();
        keyboard_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    if (pointerAsked_) {
        const auto reply = cindrel::x11::reply(xcb_grab_pointer_reply(connection_, *pointerAsked_, nullptr));
        pointerAsked_.reset();
        pointer_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
}

bool X11InputGrab::retry() {
    // Both asked before either answer is read: one round trip.
    answer();
    ask();
    answer();
    return keyboard_ || std::chrono::steady_clock::now() - shown_ < kKeyboardBound;
}

}  // namespace cindrel::x11
