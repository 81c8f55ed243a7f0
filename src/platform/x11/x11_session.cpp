/*
 * Tells what kind of session the program runs in and clears a showing server saver. The Wayland
 * test reads only the environment, while the Xwayland test asks the server, trying the extension
 * before the slower walk over output names. A reply that does not come counts as a no.
 */
#include "x11_session.h"

#include <xcb/randr.h>
#include <xcb/screensaver.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

// A variable that is set but empty counts as unset.
bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool waylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return set("WAYLAND_DISPLAY") || (type && std::strcmp(type, "wayland") == 0);
}

bool isXwayland(xcb_connection_t* c, xcb_window_t root) {
    static constexpr char kName[] = "XWAYLAND";
    const xcb_query_extension_cookie_t named = xcb_query_extension(c, sizeof kName - 1, kName);
    // Sends the RandR query along with the one above, so both answers cost one round trip.
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    const auto extension = reply(xcb_query_extension_reply(c, named, nullptr));
    if (extension && extension->present) return true;
    // This reply belongs to the connection's cache, so it is not wrapped in reply() and must not
    // be freed.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present) return false;
    // GetScreenResourcesCurrent is RandR 1.3's.
    const auto version = reply(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
    // 1.2 is turned away; 1.3 and any 2.x pass.
    if (!version || (version->major_version == 1 && version->minor_version < 3)) return false;
    const auto resources = reply(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources) return false;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    // Every question sent before the first answer is read.
    std::vector<xcb_randr_get_output_info_cookie_t> asked;
    for (int i = 0; i < count; ++i)
        asked.push_back(xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp));
    bool found = false;
    for (const xcb_randr_get_output_info_cookie_t cookie : asked) {
        const auto output = reply(xcb_randr_get_output_info_reply(c, cookie, nullptr));
        // After a match the loop still collects the remaining replies, so none is left queued on
        // the connection.
        if (!output || found) continue;
        const int length = xcb_randr_get_output_info_name_length(output.get());
        const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get()));
        // The name is not null-terminated, so its length is checked first. Eight bytes are
        // compared: "XWAYLAND0" matches, while "HDMI-1", with six, never reaches memcmp.
        found = length >= int(sizeof kName - 1) && std::memcmp(name, kName, sizeof kName - 1) == 0;
    }
    return found;
}

void resetServerSaver(xcb_connection_t* c, xcb_window_t root) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present) return;
    const auto info = reply(xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr));
    // Only when it shows: a reset also counts as activity, which an idle
    // launcher watching the server must not see for nothing.
    if (!info || info->state != XCB_SCREENSAVER_STATE_ON) return;
    xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
    // Waiting for any reply proves the server has handled the reset before the pause begins.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The windows under the pattern repaint themselves on their exposes; give
    // them a moment before the snapshot is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace cindrel::x11
