#include "x11_session.h"

#include <xcb/screensaver.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool waylandWithoutX() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (!set("WAYLAND_DISPLAY") && !(type && std::strcmp(type, "wayland") == 0)) return false;
    if (!set("DISPLAY")) return true;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool xwayland = true;
    if (!xcb_connection_has_error(c)) {
        static constexpr char kName[] = "XWAYLAND";
        const auto extension =
            reply(xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr));
        xwayland = extension && extension->present;
    }
    xcb_disconnect(c);
    return xwayland;
}

void resetServerSaver(xcb_connection_t* c, xcb_window_t root) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present) return;
    const auto info = reply(xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr));
    // Only when it shows: a reset also counts as activity, which an idle
    // launcher watching the server must not see for nothing.
    if (!info || info->state != XCB_SCREENSAVER_STATE_ON) return;
    xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The windows under the pattern repaint themselves on their exposes; give
    // them a moment before the snapshot is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace cindrel::x11
