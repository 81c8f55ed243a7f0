#include "x11_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace cindrel::qt {

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool waylandWithoutX() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (!set("WAYLAND_DISPLAY") && !(type && std::strcmp(type, "wayland") == 0)) return false;
    Display* display = set("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) return true;
    int opcode = 0, event = 0, error = 0;
    const bool xwayland = XQueryExtension(display, "XWAYLAND", &opcode, &event, &error);
    XCloseDisplay(display);
    return xwayland;
}

void resetServerSaver() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    int event = 0, error = 0;
    XScreenSaverInfo* info = XScreenSaverQueryExtension(display, &event, &error) ? XScreenSaverAllocInfo() : nullptr;
    // Only when it shows: a reset also counts as activity, which an idle
    // launcher watching the server must not see for nothing.
    if (info && XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) && info->state == ScreenSaverOn) {
        XResetScreenSaver(display);
        XSync(display, False);
        // The windows under the pattern repaint themselves on their exposes; give
        // them a moment before the snapshot is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    if (info) XFree(info);
    XCloseDisplay(display);
}

}  // namespace cindrel::qt
