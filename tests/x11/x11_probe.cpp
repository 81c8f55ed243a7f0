// What a test cannot see in a screenshot, asked of the X server as another client would.
//   x11_probe grab            exit 0 when keyboard and pointer can both be grabbed now, 1 when either is held
//   x11_probe cursor          exit 0 when the pointer's cursor shows any pixel, 1 when it is blank
//   x11_probe saver           the server's screen saver: "saver STATE, timeout T" (STATE off, on or
//                             disabled, as XScreenSaverQueryInfo reports it; T as xset q shows it)
//   x11_probe blanks SECONDS  whether the server's screen saver would start now: sets a 1 s timeout,
//                             waits that long without input, prints "blanks" or "held off" and puts the
//                             timeout back; exit 0 when it blanked
//   x11_probe hold-keyboard SECONDS
//                             grabs the keyboard (a menu, a game), prints "held" and keeps it that long
//   x11_probe hold-input SECONDS
//                             the same with the pointer too (a drag, another saver)
//   x11_probe keys SECONDS    maps a focused window (an application behind the saver), prints "ready",
//                             then after that long the number of key presses it received: "N keys"
//   x11_probe press KEYSYM    prints "ready", then presses and releases that key (XTest) at once for
//                             each line read on standard input: a key at a moment the test picks,
//                             without the tens of milliseconds that starting xdotool takes
//   x11_probe press-kill KEYSYM PID MICROSECONDS
//                             presses and releases that key once, and sends PID a SIGKILL that long
//                             after the key went out, timed here: another process woken to send it
//                             would add more than the moment being aimed at
//   x11_probe input-only SECONDS
//                             maps an InputOnly window over the root's top-left corner, prints its id
//                             (0x hex) and keeps it that long
//   x11_probe cover SECONDS   maps a magenta override-redirect window (a popup, a notification) above
//                             everything, waits that long at most until it is fully covered, raises it
//                             again and waits again: prints "covered" after each, "still shown" and
//                             exit 1 at the first that did not come
//   x11_probe argb-shot WINDOW FILE
//                             a depth-32 window's pixels as raw 8-bit RGB in FILE (as shot takes the
//                             root), and how many of them are not opaque: "N not opaque"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "next_event.h"

namespace {

int grab(Display* display) {
    const Window root = DefaultRootWindow(display);
    const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                     None, None, CurrentTime);
    std::printf("keyboard %s, pointer %s\n", keyboard == GrabSuccess ? "free" : "held",
                pointer == GrabSuccess ? "free" : "held");
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return keyboard == GrabSuccess && pointer == GrabSuccess ? 0 : 1;
}

int cursor(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return 2;
    bool visible = false;
    for (int i = 0; i < image->width * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xFF) visible = true;
    XFree(image);
    std::printf("cursor %s\n", visible ? "visible" : "blank");
    return visible ? 0 : 1;
}

const char* saverState(Display* display) {
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) return "unknown";
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    const int state = info->state;
    XFree(info);
    return state == ScreenSaverOn ? "on" : state == ScreenSaverOff ? "off" : "disabled";
}

int saver(Display* display) {
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    std::printf("saver %s, timeout %d\n", saverState(display), timeout);
    return 0;
}

int blanks(Display* display, double seconds) {
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    // Start from an unblanked screen with the idle time counted from now.
    XForceScreenSaver(display, ScreenSaverReset);
    XSetScreenSaver(display, 1, interval, blanking, exposures);
    XSync(display, False);
    usleep(useconds_t(seconds * 1e6));
    const bool blanked = std::strcmp(saverState(display), "on") == 0;
    XForceScreenSaver(display, ScreenSaverReset);
    XSetScreenSaver(display, timeout, interval, blanking, exposures);
    XSync(display, False);
    std::printf("%s\n", blanked ? "blanks" : "held off");
    return blanked ? 0 : 1;
}

int hold(Display* display, bool pointer, double seconds) {
    const Window root = DefaultRootWindow(display);
    bool held = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (pointer)
        held = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                            CurrentTime) == GrabSuccess && held;
    XSync(display, False);
    if (!held) {
        std::printf("not held\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    usleep(useconds_t(seconds * 1e6));
    return 0;
}

int keys(Display* display, double seconds) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapRaised(display, window);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    int presses = 0;
    for (const long long end = probe::deadlineIn(seconds); probe::nextEvent(display, &event, end);)
        if (event.type == KeyPress) ++presses;
    std::printf("%d keys\n", presses);
    return 0;
}

KeyCode pressable(Display* display, const char* name) {
    const KeySym sym = name ? XStringToKeysym(name) : NoSymbol;
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!code || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "x11_probe: no key %s, or no XTEST\n", name ? name : "given");
        return 0;
    }
    return code;
}

void pressAndRelease(Display* display, KeyCode code) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

int press(Display* display, const char* name) {
    const KeyCode code = pressable(display, name);
    if (!code) return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) pressAndRelease(display, code);
    return 0;
}

int pressKill(Display* display, const char* name, const char* pidText, const char* microsecondsText) {
    const KeyCode code = pressable(display, name);
    const long pid = pidText ? std::atol(pidText) : 0;
    const long long microseconds = microsecondsText ? std::atoll(microsecondsText) : -1;
    if (!code || pid <= 0 || microseconds < 0) return 2;
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    pressAndRelease(display, code);
    const long long nanoseconds = at.tv_nsec + microseconds * 1000;
    at.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
    at.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
    kill(static_cast<pid_t>(pid), SIGKILL);
    return 0;
}

// Waits until `window` is fully obscured, `seconds` at most.
bool fullyCovered(Display* display, Window window, double seconds) {
    const long long end = probe::deadlineIn(seconds);
    for (XEvent event; probe::nextEvent(display, &event, end);)
        if (event.type == VisibilityNotify && event.xvisibility.window == window &&
            event.xvisibility.state == VisibilityFullyObscured)
            return true;
    return false;
}

int inputOnly(Display* display, double seconds) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, InputOnly,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    timespec wait{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    nanosleep(&wait, nullptr);
    return 0;
}

int cover(Display* display, double seconds) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF00FF;
    attributes.event_mask = VisibilityChangeMask;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), 200, 150, 400, 300, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, window);
    for (int time = 0; time < 2; ++time) {
        if (time > 0) XRaiseWindow(display, window);
        XFlush(display);
        const bool covered = fullyCovered(display, window, seconds);
        std::printf(covered ? "covered\n" : "still shown\n");
        std::fflush(stdout);
        if (!covered) return 1;
    }
    return 0;
}

int argbShot(Display* display, const char* id, const char* file) {
    if (!id || !file) return 2;
    const Window window = Window(std::strtoul(id, nullptr, 0));
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.depth != 32) return 2;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return 2;
    std::FILE* out = std::fopen(file, "wb");
    long notOpaque = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            notOpaque += (pixel >> 24 & 0xFF) != 0xFF;
            const unsigned char rgb[] = {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)};
            if (out) std::fwrite(rgb, 1, 3, out);
        }
    XDestroyImage(image);
    if (!out || std::fclose(out) != 0) return 2;
    std::printf("%ld not opaque\n", notOpaque);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_probe: cannot open display\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
    int result = 2;
    if (std::strcmp(argv[1], "grab") == 0) result = grab(display);
    if (std::strcmp(argv[1], "cursor") == 0) result = cursor(display);
    if (std::strcmp(argv[1], "saver") == 0) result = saver(display);
    if (std::strcmp(argv[1], "blanks") == 0) result = blanks(display, seconds);
    if (std::strcmp(argv[1], "hold-keyboard") == 0) result = hold(display, false, seconds);
    if (std::strcmp(argv[1], "hold-input") == 0) result = hold(display, true, seconds);
    if (std::strcmp(argv[1], "keys") == 0) result = keys(display, seconds);
    if (std::strcmp(argv[1], "input-only") == 0) result = inputOnly(display, seconds);
    if (std::strcmp(argv[1], "cover") == 0) result = cover(display, seconds);
    if (std::strcmp(argv[1], "argb-shot") == 0)
        result = argbShot(display, argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr);
    if (std::strcmp(argv[1], "press") == 0) result = press(display, argc > 2 ? argv[2] : nullptr);
    if (std::strcmp(argv[1], "press-kill") == 0 && argc > 4) result = pressKill(display, argv[2], argv[3], argv[4]);
    XCloseDisplay(display);
    return result;
}
