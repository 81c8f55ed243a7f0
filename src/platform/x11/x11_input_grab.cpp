#include "x11_input_grab.h"

#include <optional>

#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

constexpr auto kKeyboardBound = std::chrono::seconds(1);

}  // namespace

X11InputGrab::X11InputGrab(xcb_connection_t* connection, xcb_window_t window)
    : connection_(connection), window_(window), shown_(std::chrono::steady_clock::now()) {
    retry();
}

X11InputGrab::~X11InputGrab() {
    if (keyboard_) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    if (pointer_) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

bool X11InputGrab::retry() {
    // Both asked before either answer is read: one round trip.
    std::optional<xcb_grab_keyboard_cookie_t> keyboard;
    std::optional<xcb_grab_pointer_cookie_t> pointer;
    if (!keyboard_)
        keyboard = xcb_grab_keyboard(connection_, false, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                     XCB_GRAB_MODE_ASYNC);
    if (!pointer_) {
        const std::uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;
        pointer = xcb_grab_pointer(connection_, false, window_, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                   XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    }
    if (keyboard) {
        const auto answer = reply(xcb_grab_keyboard_reply(connection_, *keyboard, nullptr));
        keyboard_ = answer && answer->status == XCB_GRAB_STATUS_SUCCESS;
    }
    if (pointer) {
        const auto answer = reply(xcb_grab_pointer_reply(connection_, *pointer, nullptr));
        pointer_ = answer && answer->status == XCB_GRAB_STATUS_SUCCESS;
    }
    return keyboard_ || std::chrono::steady_clock::now() - shown_ < kKeyboardBound;
}

}  // namespace cindrel::x11
