// Time from starting a program to the first change it makes on the screen.
//   first_picture COMMAND [ARGUMENT...]
// Takes the root window's picture, starts COMMAND, then compares the screen
// with that picture every 2 ms; prints "<pid> <milliseconds>" once it differs
// and leaves the program running. Exit 1 when nothing changes within 10 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    XGetWindowAttributes(display, root, &a);
    const auto grab = [&] { return XGetImage(display, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap); };
    XImage* before = grab();
    const std::size_t bytes = std::size_t(before->bytes_per_line) * std::size_t(before->height);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 2;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        XImage* now = grab();
        const bool changed = std::memcmp(now->data, before->data, bytes) != 0;
        XDestroyImage(now);
        if (changed) {
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            std::printf("%d %.0f\n", int(pid), elapsed.count());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("%d never\n", int(pid));
    return 1;
}
