// Stands in for the xscreensaver daemon or its settings program: a window for
// a hack to draw into, as they make one.
//   hack_host X Y WIDTH HEIGHT [screenshot|monitor|huge [PWIDTHxPHEIGHT]] [argb]
// Maps an override-redirect window with a black background at X,Y (with
// "argb", of a depth-32 TrueColor visual, as a compositing host's, its
// background transparent black), prints its
// id (0x hex) and leaves a picture of the root as it is now in the window's
// _SCREENSAVER_SCREENSHOT property (PIXMAP, format 32): of the whole root with
// "screenshot" (as the preview gets it), of the window's own rectangle with
// "monitor" (as the daemon's window on each monitor gets it); with "huge", a
// picture of one colour, #30A050, 6000 x 4000 or of the size given; where the
// server refuses a pixmap that large (BadAlloc), its longer side is halved
// until it takes one. A second line says the size made: "picture W x H".
// Then reads commands from standard input until it ends:
//   destroy   destroys the window
//   info      prints "exists mapped", "exists unmapped" or "gone"
//   resize WIDTH HEIGHT
//             gives the window that size and a magenta background, so what
//             the hack has not drawn since shows
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

bool refused = false;
int noteRefusal(Display*, XErrorEvent*) {
    refused = true;
    return 0;
}

// A pixmap of one colour, as large as the server gives up to width x height.
Pixmap hugePicture(Display* display, Window root, int depth, unsigned& width, unsigned& height) {
    const auto previous = XSetErrorHandler(noteRefusal);
    for (;;) {
        refused = false;
        const Pixmap pixmap = XCreatePixmap(display, root, width, height, unsigned(depth));
        XGCValues values{};
        values.foreground = 0x30A050;
        const GC gc = XCreateGC(display, pixmap, GCForeground, &values);
        XFillRectangle(display, pixmap, gc, 0, 0, width, height);
        XFreeGC(display, gc);
        XSync(display, False);
        if (!refused || (width <= 1 && height <= 1)) {
            XSetErrorHandler(previous);
            return pixmap;
        }
        XFreePixmap(display, pixmap);
        XSync(display, False);
        (width >= height ? width : height) /= 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 8) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    unsigned long mask = CWOverrideRedirect | CWBackPixel;
    int depth = CopyFromParent;
    Visual* visual = CopyFromParent;
    if (std::strcmp(argv[argc - 1], "argb") == 0) {
        XVisualInfo argb{};
        if (!XMatchVisualInfo(display, screen, 32, TrueColor, &argb)) return 2;
        depth = 32;
        visual = argb.visual;
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
        mask |= CWBorderPixel | CWColormap;
        --argc;
    }
    const Window window = XCreateWindow(display, root, std::atoi(argv[1]), std::atoi(argv[2]),
                                        unsigned(std::atoi(argv[3])), unsigned(std::atoi(argv[4])), 0, depth,
                                        InputOutput, visual, mask, &attributes);
    const bool whole = argc == 6 && std::strcmp(argv[5], "screenshot") == 0;
    const bool monitor = argc == 6 && std::strcmp(argv[5], "monitor") == 0;
    if (whole || monitor) {
        const int x = monitor ? std::atoi(argv[1]) : 0, y = monitor ? std::atoi(argv[2]) : 0;
        const unsigned width = unsigned(monitor ? std::atoi(argv[3]) : DisplayWidth(display, screen));
        const unsigned height = unsigned(monitor ? std::atoi(argv[4]) : DisplayHeight(display, screen));
        const Pixmap pixmap = XCreatePixmap(display, root, width, height, unsigned(DefaultDepth(display, screen)));
        XGCValues values{};
        values.subwindow_mode = IncludeInferiors;
        const GC gc = XCreateGC(display, pixmap, GCSubwindowMode, &values);
        XCopyArea(display, root, pixmap, gc, x, y, width, height, 0, 0);
        XFreeGC(display, gc);
        const Atom atom = XInternAtom(display, "_SCREENSAVER_SCREENSHOT", False);
        XChangeProperty(display, window, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    unsigned pictureWidth = 0, pictureHeight = 0;
    if (argc >= 6 && std::strcmp(argv[5], "huge") == 0) {
        pictureWidth = 6000, pictureHeight = 4000;
        if (argc == 7 && std::sscanf(argv[6], "%ux%u", &pictureWidth, &pictureHeight) != 2) return 2;
        const Pixmap pixmap = hugePicture(display, root, DefaultDepth(display, screen), pictureWidth, pictureHeight);
        const Atom atom = XInternAtom(display, "_SCREENSAVER_SCREENSHOT", False);
        XChangeProperty(display, window, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XMapRaised(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    if (pictureWidth) std::printf("picture %u x %u\n", pictureWidth, pictureHeight);
    std::fflush(stdout);

    XSetErrorHandler(ignoreErrors);
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "destroy") {
            XDestroyWindow(display, window);
            XSync(display, False);
        } else if (line.rfind("resize ", 0) == 0) {
            unsigned width = 0, height = 0;
            if (std::sscanf(line.c_str(), "resize %u %u", &width, &height) == 2) {
                XSetWindowBackground(display, window, 0xFF00FF);
                // Cleared first: the hack hears of the new size only after both.
                XClearWindow(display, window);
                XResizeWindow(display, window, width, height);
                XSync(display, False);
            }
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
