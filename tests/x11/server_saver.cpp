// Whether the X server's own screen saver is showing, asked as another client would.
//   server_saver    prints "on", "off" or "disabled" (no timeout, or suspended)
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) return 2;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info || !XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) return 2;
    std::puts(info->state == ScreenSaverOn ? "on" : info->state == ScreenSaverOff ? "off" : "disabled");
    XFree(info);
    XCloseDisplay(display);
    return 0;
}
