/*
 * Connects to the X server and finds the screen asked for; any failure leaves screen_ null, which
 * ok() reports and displayOpen puts into words, so screen() and root() need that check first.
 */
#include "x11_connection.h"

#include <cstdio>
#include <cstdlib>

#include "core/startup/quoted_argument.h"

namespace cindrel::x11 {

X11Connection::X11Connection() {
    int number = 0;
    connection_ = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(connection_)) return;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // For ":0.1" number is 1 and one step is taken; a number past the last screen runs rem down to
    // 0 and leaves screen_ null.
    for (int i = 0; i < number && roots.rem; ++i) xcb_screen_next(&roots);
    if (roots.rem) screen_ = roots.data;
}

X11Connection::~X11Connection() { xcb_disconnect(connection_); }

void X11Connection::sync() const {
    // GetInputFocus is sent only for its reply, which comes after the earlier requests are
    // handled; on a broken connection it is null, which free accepts.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool displayOpen(const X11Connection& connection) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        // The saver runs on either; a hack and the X11 run need DISPLAY.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wayland && *wayland)
            std::fprintf(stderr, "cindrel: no display: DISPLAY is not set, and this does not run on the Wayland "
                                 "compositor of WAYLAND_DISPLAY (%s)\n", wayland);
        else
            std::fprintf(stderr, "cindrel: no display: neither WAYLAND_DISPLAY nor DISPLAY is set (run it in a "
                                 "desktop session)\n");
        return false;
    }
    if (!connection.ok()) {
        std::fprintf(stderr, "cindrel: cannot open display %s\n", quotedArgument(name).c_str());
        return false;
    }
    return true;
}

std::string connectionLostText() {
    const char* name = std::getenv("DISPLAY");
    return "the X server of display " + quotedArgument(name ? name : "") + " went away";
}

}  // namespace cindrel::x11
