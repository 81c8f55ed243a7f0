// What a test cannot see in a screenshot, asked of the X server as another client would.
//   x11_probe grab     exit 0 when keyboard and pointer can both be grabbed now, 1 when either is held
//   x11_probe cursor   exit 0 when the pointer's cursor shows any pixel, 1 when it is blank
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_probe: cannot open display\n");
        return 2;
    }
    int result = 2;
    if (std::strcmp(argv[1], "grab") == 0) result = grab(display);
    if (std::strcmp(argv[1], "cursor") == 0) result = cursor(display);
    XCloseDisplay(display);
    return result;
}
