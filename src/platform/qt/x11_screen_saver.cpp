#include "x11_screen_saver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace cindrel::qt {

namespace {

struct Settings {
    int timeout = 0, interval = 0, preferBlanking = 0, allowExposures = 0;
};

Settings read(Display* display) {
    Settings s;
    XGetScreenSaver(display, &s.timeout, &s.interval, &s.preferBlanking, &s.allowExposures);
    return s;
}

void writeTimeout(Display* display, int timeout) {
    const Settings s = read(display);
    XSetScreenSaver(display, timeout, s.interval, s.preferBlanking, s.allowExposures);
}

// XScreenSaverSuspend came with version 1.1 of the extension.
bool canSuspend(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XScreenSaverQueryExtension(display, &event, &error) &&
           XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

}  // namespace

bool canOpenDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

X11ScreenSaver::X11ScreenSaver(bool useX) {
    if (!useX) return;
    display_ = XOpenDisplay(nullptr);
    if (display_) suspend_ = canSuspend(display_);
}

X11ScreenSaver::~X11ScreenSaver() {
    if (!display_) return;
    if (off_) setActive(true);
    XCloseDisplay(display_);
}

void X11ScreenSaver::setActive(bool on) {
    // Switching twice the same way is one switch: a suspension is counted per
    // request, and a second 0 must not be taken for the user's timeout.
    if (on != off_) return;
    off_ = !on;
    if (!display_) return;
    if (suspend_)
        XScreenSaverSuspend(display_, on ? False : True);
    else if (on) {
        // Only this program's own 0 is undone: a 0 found was another run's (or
        // the user's), and a timeout that is no longer 0 was put back or set anew.
        if (found_ != 0 && read(display_).timeout == 0) writeTimeout(display_, found_);
    } else {
        found_ = read(display_).timeout;
        writeTimeout(display_, 0);
    }
    // Take effect now, not at the next request of this otherwise idle connection.
    XSync(display_, False);
}

}  // namespace cindrel::qt
