/*
 * Holds the keyboard and the pointer by grab requests whose replies are read, repeated until the
 * server grants them. The constructor finds the pointers and makes the first attempt; the caller
 * then keeps calling retry(), which asks only for what is missing and whose result tells whether
 * the run may go on. keyboard_ and pointer_ carry that state from retry() to the destructor, which
 * gives back what they mark as held.
 */
#include "x11_input_grab.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QWindow>

#include "qt_x11_connection.h"
#include "xcb_reply.h"

namespace cindrel::qt {

namespace {

// Measured from shown_, taken in the constructor: with the keyboard still refused at 0.4 s retry()
// returns true, at 1.2 s false.
constexpr auto kKeyboardBound = std::chrono::seconds(1);

// Qt reads the pointer through XInput 2 when the server has it; a grab must
// ask for the same kind of events, or Qt would see none while it is held.
std::vector<int> masterPointers(xcb_connection_t* c) {
    std::vector<int> ids;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present) return ids;
    // The answer lists master keyboards as well, so the loop keeps only the pointers.
    const auto devices =
        reply(xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL_MASTER), nullptr));
    if (!devices) return ids;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it))
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER) ids.push_back(it.data->deviceid);
    return ids;
}

}  // namespace

X11InputGrab::X11InputGrab(QWindow& window)
    : window_(window), connection_(qtConnection()), shown_(std::chrono::steady_clock::now()) {
    if (connection_) {
        // Qt's own record of the grabs routes every key and mouse event to this window.
        window_.setKeyboardGrabEnabled(true);
        window_.setMouseGrabEnabled(true);
        windowId_ = unsigned(window_.winId());
        pointers_ = masterPointers(connection_);
    } else {
        // Marked as held when there is no connection, so retry() sends no request and returns
        // true.
        keyboard_ = pointer_ = true;
    }
    retry();
}

X11InputGrab::~X11InputGrab() {
    if (!connection_) return;
    window_.setKeyboardGrabEnabled(false);
    window_.setMouseGrabEnabled(false);
    if (keyboard_) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    if (pointer_) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        for (const int id : pointers_)
            xcb_input_xi_ungrab_device(connection_, XCB_CURRENT_TIME, xcb_input_device_id_t(id));
    }
    // xcb only queues the ungrabs; without the flush they could wait in the client's buffer.
    xcb_flush(connection_);
}

bool X11InputGrab::retry() {
    if (!keyboard_) keyboard_ = grabKeyboard();
    if (!pointer_) pointer_ = grabPointer();
    // A pointer that is still missing does not count here: only the keyboard decides the result.
    return keyboard_ || std::chrono::steady_clock::now() - shown_ < kKeyboardBound;
}

bool X11InputGrab::grabKeyboard() {
    const auto answer = reply(xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, false, windowId_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    return answer && answer->status == XCB_GRAB_STATUS_SUCCESS;
}

bool X11InputGrab::grabPointer() {
    if (pointers_.empty()) {
        const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                XCB_EVENT_MASK_LEAVE_WINDOW;
        const auto answer = reply(xcb_grab_pointer_reply(
            connection_,
            xcb_grab_pointer(connection_, false, windowId_, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        return answer && answer->status == XCB_GRAB_STATUS_SUCCESS;
    }
    const uint32_t events = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE |
                            XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_ENTER |
                            XCB_INPUT_XI_EVENT_MASK_LEAVE;
    // Every pointer is asked for even after a refusal, since the request goes out before `all` is
    // tested. With two pointers and the second refused, the result is false, pointer_ stays false
    // and the next retry() asks for both again.
    bool all = true;
    for (const int id : pointers_) {
        const auto answer = reply(xcb_input_xi_grab_device_reply(
            connection_,
            xcb_input_xi_grab_device(connection_, windowId_, XCB_CURRENT_TIME, XCB_NONE, xcb_input_device_id_t(id),
                                     XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, false, 1, &events),
            nullptr));
        // A grab held already by this client is simply renewed, so asking again for all is safe.
        all = all && answer && answer->status == XCB_GRAB_STATUS_SUCCESS;
    }
    return all;
}

}  // namespace cindrel::qt
