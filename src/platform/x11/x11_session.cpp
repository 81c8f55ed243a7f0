#include "x11_session.h"

#include <xcb/bigreq.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/screensaver.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "xcb_presenter.h"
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

void prefetchExtensions(xcb_connection_t* c) {
    for (xcb_extension_t* extension : {&xcb_randr_id, &xcb_screensaver_id, &xcb_shm_id, &xcb_big_requests_id})
        xcb_prefetch_extension_data(c, extension);
}

namespace {

constexpr char kXwayland[] = "XWAYLAND";

// RandR's outputs, one named XWAYLAND...: asked all at once, the answers read after.
bool xwaylandOutputs(xcb_connection_t* c, const xcb_randr_get_screen_resources_current_reply_t& resources) {
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(&resources);
    const int count = xcb_randr_get_screen_resources_current_outputs_length(&resources);
    std::vector<xcb_randr_get_output_info_cookie_t> asked;
    for (int i = 0; i < count; ++i)
        asked.push_back(xcb_randr_get_output_info(c, outputs[i], resources.config_timestamp));
    bool found = false;
    for (const xcb_randr_get_output_info_cookie_t cookie : asked) {
        const auto output = reply(xcb_randr_get_output_info_reply(c, cookie, nullptr));
        if (!output || found) continue;
        const int length = xcb_randr_get_output_info_name_length(output.get());
        const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get()));
        found = length >= int(sizeof kXwayland - 1) && std::memcmp(name, kXwayland, sizeof kXwayland - 1) == 0;
    }
    return found;
}

bool present(xcb_connection_t* c, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
    return data && data->present;
}

}  // namespace

SaverScreen askSaverScreen(const X11Connection& connection) {
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = connection.root();
    // First round: the extensions, Xwayland's own among them, and the root's format.
    const xcb_query_extension_cookie_t named = xcb_query_extension(c, sizeof kXwayland - 1, kXwayland);
    prefetchExtensions(c);
    const PixelFormatQuestion format = askPixelFormat(c, root);
    // Second: what the extensions answer. GetScreenResourcesCurrent is RandR
    // 1.3's: asked with the version, and its answer only used at 1.3 or later.
    std::optional<xcb_randr_query_version_cookie_t> version;
    std::optional<xcb_randr_get_screen_resources_current_cookie_t> resources;
    if (present(c, &xcb_randr_id)) {
        version = xcb_randr_query_version(c, 1, 3);
        resources = xcb_randr_get_screen_resources_current(c, root);
    }
    std::optional<xcb_screensaver_query_info_cookie_t> info;
    if (present(c, &xcb_screensaver_id)) info = xcb_screensaver_query_info(c, root);
    xcb_prefetch_maximum_request_length(c);

    SaverScreen screen;
    const auto extension = reply(xcb_query_extension_reply(c, named, nullptr));
    screen.xwayland = extension && extension->present;
    screen.rootFormat = answer(c, format);
    if (info) {
        const auto state = reply(xcb_screensaver_query_info_reply(c, *info, nullptr));
        screen.serverSaverShowing = state && state->state == XCB_SCREENSAVER_STATE_ON;
    }
    if (!version) return screen;
    const auto versionAnswer = reply(xcb_randr_query_version_reply(c, *version, nullptr));
    const auto resourcesAnswer = reply(xcb_randr_get_screen_resources_current_reply(c, *resources, nullptr));
    const bool current = versionAnswer && (versionAnswer->major_version > 1 || versionAnswer->minor_version >= 3);
    // Third, only where the extension did not say so: the outputs' names.
    if (!screen.xwayland && current && resourcesAnswer) screen.xwayland = xwaylandOutputs(c, *resourcesAnswer);
    return screen;
}

void resetServerSaver(xcb_connection_t* c) {
    xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The windows under the pattern repaint themselves on their exposes; give
    // them a moment before the snapshot is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace cindrel::x11
