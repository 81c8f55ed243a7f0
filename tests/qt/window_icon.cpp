// Says whether a window's _NET_WM_ICON holds the ball: an image of the
// sprite's size that is the ball where its mask is opaque and clear elsewhere,
// and any larger image a whole multiple of it, each pixel a square block.
//   cindrel_window_icon WINDOW      (the window's id, as xdotool prints it)
// Prints "ball" and exits 0, or says what differs and exits 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/saver/sprites.h"

namespace {

using namespace cindrel;

// What the icon holds at (x, y) of the ball: 0xAARRGGBB.
unsigned long expected(const Image& ball, const Image& mask, int x, int y) {
    return mask.at(x, y) == kBlack ? (0xFF000000ul | (ball.at(x, y) & 0xFFFFFFul)) : 0ul;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cindrel_window_icon WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Window window = std::strtoul(argv[1], nullptr, 0);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success ||
        !data || format != 32) {
        std::printf("no _NET_WM_ICON\n");
        return 1;
    }
    // Format 32 comes as longs, whatever their size.
    const auto* words = reinterpret_cast<const unsigned long*>(data);
    const Image ball = imageFromMap(kBallMap, ballColour), mask = imageFromMap(kMaskMap, maskColour);
    std::string fault;
    bool native = false;
    for (unsigned long at = 0; at + 2 <= count && fault.empty();) {
        const unsigned long width = words[at] & 0xFFFFFFFFul, height = words[at + 1] & 0xFFFFFFFFul;
        at += 2;
        if (width * height > count - at) {
            fault = "a truncated image";
            break;
        }
        const int scale = int(width) / ball.width();
        if (scale < 1 || width != unsigned(scale * ball.width()) || height != unsigned(scale * ball.height())) {
            fault = "an image of " + std::to_string(width) + "x" + std::to_string(height);
            break;
        }
        native = native || scale == 1;
        for (unsigned long y = 0; y < height && fault.empty(); ++y)
            for (unsigned long x = 0; x < width; ++x) {
                const unsigned long shown = words[at + y * width + x] & 0xFFFFFFFFul;
                const unsigned long wanted = expected(ball, mask, int(x) / scale, int(y) / scale);
                // Clear is clear whatever its colour.
                if ((wanted >> 24) == 0 ? (shown >> 24) != 0 : shown != wanted) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at %lu,%lu of %lux%lu: %08lx, not %08lx", x, y, width, height,
                                  shown, wanted);
                    fault = text;
                    break;
                }
            }
        at += width * height;
    }
    if (fault.empty() && !native) fault = "no image at the ball's own size";
    XFree(data);
    XCloseDisplay(display);
    std::printf("%s\n", fault.empty() ? "ball" : fault.c_str());
    return fault.empty() ? 0 : 1;
}
