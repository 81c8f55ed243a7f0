#include "x11_screen_saver.h"

#include <X11/Xlib.h>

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
    // Take effect now, not at the next request of this otherwise idle connection.
    XSync(display, False);
}

}  // namespace

bool canOpenDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

X11ScreenSaver::X11ScreenSaver(bool useX) {
    if (useX) display_ = XOpenDisplay(nullptr);
}

X11ScreenSaver::~X11ScreenSaver() {
    if (!display_) return;
    if (off_) setActive(true);
    XCloseDisplay(display_);
}

bool X11ScreenSaver::active() {
    if (!display_) return inProcessActive_;
    return read(display_).timeout != 0;
}

void X11ScreenSaver::setActive(bool on) {
    if (!display_) {
        inProcessActive_ = on;
        return;
    }
    if (on) {
        // Nothing was switched off by this program: leave the server as it is.
        if (!off_) return;
        writeTimeout(display_, found_);
        off_ = false;
        return;
    }
    // Switching off twice must not take the 0 written the first time for the user's timeout.
    if (!off_) {
        found_ = read(display_).timeout;
        off_ = true;
    }
    writeTimeout(display_, 0);
}

}  // namespace cindrel::qt
