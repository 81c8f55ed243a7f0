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
    for (int i = 0; i < number && roots.rem; ++i) xcb_screen_next(&roots);
    if (roots.rem) screen_ = roots.data;
}

X11Connection::~X11Connection() { xcb_disconnect(connection_); }

void X11Connection::sync() const {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool displayOpen(const X11Connection& connection) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "cindrel: no display: DISPLAY is not set (run it in an X11 session)\n");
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
