#include "x11_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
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

// Xwayland by its extension where it has one, else by its outputs' names
// (XWAYLAND0, XWAYLAND1, ...), which every version gives them.
bool isXwayland(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
    if (!XRRQueryExtension(display, &event, &error)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output) continue;
        found = output->name && std::strncmp(output->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace

bool waylandWithoutX() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const bool waylandSession = set("WAYLAND_DISPLAY") || (type && std::strcmp(type, "wayland") == 0);
    Display* display = set("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) return waylandSession;
    const bool xwayland = isXwayland(display);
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
