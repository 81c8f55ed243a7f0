#include "x11_screen_saver.h"

#include <xcb/screensaver.h>

#include <cstdlib>

#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

struct Settings {
    int timeout = 0, interval = 0, preferBlanking = 0, allowExposures = 0;
};

Settings read(xcb_connection_t* c) {
    Settings s;
    if (const auto r = reply(xcb_get_screen_saver_reply(c, xcb_get_screen_saver(c), nullptr)))
        s = {r->timeout, r->interval, r->prefer_blanking, r->allow_exposures};
    return s;
}

void writeTimeout(xcb_connection_t* c, int timeout) {
    const Settings s = read(c);
    xcb_set_screen_saver(c, std::int16_t(timeout), std::int16_t(s.interval), std::uint8_t(s.preferBlanking),
                         std::uint8_t(s.allowExposures));
}

}  // namespace

// Suspend came with version 1.1 of the extension. Asked here, read at the
// first switch, so the question travels with the next ones the run sends.
X11ScreenSaver::X11ScreenSaver(xcb_connection_t* connection) : connection_(connection) {
    if (!connection_) return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_screensaver_id);
    if (extension && extension->present) version_ = xcb_screensaver_query_version(connection_, 1, 1).sequence;
}

bool X11ScreenSaver::canSuspend() {
    if (!version_) return suspend_;
    const auto version = reply(xcb_screensaver_query_version_reply(connection_, {*version_}, nullptr));
    version_.reset();
    suspend_ = version && (version->server_major_version > 1 ||
                           (version->server_major_version == 1 && version->server_minor_version >= 1));
    return suspend_;
}

X11ScreenSaver::~X11ScreenSaver() {
    if (off_) setActive(true);
    if (version_) xcb_discard_reply(connection_, *version_);
}

void X11ScreenSaver::setActive(bool on) {
    // Switching twice the same way is one switch: a suspension is counted per
    // request, and a second 0 must not be taken for the user's timeout.
    if (on != off_) return;
    off_ = !on;
    if (!connection_) return;
    if (canSuspend()) {
        xcb_screensaver_suspend(connection_, on ? 0 : 1);
        // Held off from now on: the run's next round trip comes after it.
        if (!on) {
            xcb_flush(connection_);
            return;
        }
    } else if (on) {
        // Only this program's own 0 is undone: a 0 found was another run's (or
        // the user's), and a timeout that is no longer 0 was put back or set anew.
        if (found_ != 0 && read(connection_).timeout == 0) writeTimeout(connection_, found_);
    } else {
        found_ = read(connection_).timeout;
        writeTimeout(connection_, 0);
    }
    // Take effect now, not at the next request of this otherwise idle connection.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace cindrel::x11
