// Stands in for the xscreensaver daemon or its settings program: a window for
// a hack to draw into, as they make one.
//   hack_host X Y WIDTH HEIGHT [screenshot]
// Maps an override-redirect window with a black background at X,Y, prints its
// id (0x hex) and, with "screenshot", leaves a picture of the whole root as it
// is now in the window's _SCREENSAVER_SCREENSHOT property (PIXMAP, format 32).
// Then reads commands from standard input until it ends:
//   destroy   destroys the window
//   info      prints "exists mapped", "exists unmapped" or "gone"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

bool windowGone = false;

int ignoreErrors(Display*, XErrorEvent*) {
    windowGone = true;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    const Window window = XCreateWindow(display, root, std::atoi(argv[1]), std::atoi(argv[2]),
                                        unsigned(std::atoi(argv[3])), unsigned(std::atoi(argv[4])), 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    if (argc == 6 && std::strcmp(argv[5], "screenshot") == 0) {
        const unsigned width = unsigned(DisplayWidth(display, screen)), height = unsigned(DisplayHeight(display, screen));
        const Pixmap pixmap = XCreatePixmap(display, root, width, height, unsigned(DefaultDepth(display, screen)));
        XGCValues values{};
        values.subwindow_mode = IncludeInferiors;
        const GC gc = XCreateGC(display, pixmap, GCSubwindowMode, &values);
        XCopyArea(display, root, pixmap, gc, 0, 0, width, height, 0, 0);
        XFreeGC(display, gc);
        const Atom atom = XInternAtom(display, "_SCREENSAVER_SCREENSHOT", False);
        XChangeProperty(display, window, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XMapRaised(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);

    XSetErrorHandler(ignoreErrors);
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "destroy") {
            XDestroyWindow(display, window);
            XSync(display, False);
        } else if (line == "info") {
            XWindowAttributes a{};
            windowGone = false;
            const bool exists = XGetWindowAttributes(display, window, &a) && !windowGone;
            std::printf("%s\n", !exists ? "gone" : a.map_state == IsViewable ? "exists mapped" : "exists unmapped");
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
