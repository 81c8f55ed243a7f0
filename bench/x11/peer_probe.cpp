// What compare-peer asks of the X server, as one more client:
//   peer_probe first-damage        prints "ready", then the CLOCK_REALTIME (ns) of
//                                  the first drawing on the screen (Damage on the
//                                  root, its children included), or 0 after 20 s
//   peer_probe frames SECONDS      how many times a second the screen is drawn on
//                                  (one Damage report per frame: each is subtracted)
//   peer_probe drawings SECONDS    prints "ready", then one line per drawing on the screen
//                                  for that long (raw rectangles): its CLOCK_REALTIME (ns),
//                                  whether it covered the whole screen (1) or not (0), and
//                                  whether the drawings since the last whole-screen one now
//                                  cover all of the screen between them (1, also for a
//                                  whole-screen one itself) or not yet (0)
//   peer_probe stop key|PID        presses a key (XTest) or sends SIGTERM to PID, and
//                                  prints the milliseconds until a top-level window unmaps
//   peer_probe first-ball [SECONDS] prints "ready", then three CLOCK_REALTIME (ns) lines: the
//                                  first drawing of any size, the first that covers the
//                                  whole screen (the first full picture) and the first
//                                  smaller one after that (the first ball); each drawing is
//                                  reported on its own (raw rectangles), so they never
//                                  merge; 0 for those not seen within SECONDS (20)
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long long nowNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// Waits for the next event until `deadline` (CLOCK_MONOTONIC ns); false on time-out.
bool nextEvent(Display* d, XEvent* e, long long deadline) {
    while (!XPending(d)) {
        const long long left = deadline - nowNs(CLOCK_MONOTONIC);
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, int(left / 1'000'000 + 1));
    }
    XNextEvent(d, e);
    return true;
}

int damage(Display* d, double seconds, bool firstOnly) {
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(d, &eventBase, &errorBase)) {
        std::fprintf(stderr, "peer_probe: no DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(d);
    // Children's drawing is counted on the root only when the root sees through them.
    XSelectInput(d, root, SubstructureNotifyMask);
    const Damage watch = XDamageCreate(d, root, XDamageReportNonEmpty);
    // Only drawing from now on counts: what the root held before is no news.
    XSync(d, False);
    XDamageSubtract(d, watch, None, None);
    XSync(d, False);
    for (XEvent e; XPending(d);) XNextEvent(d, &e);
    if (firstOnly) {
        std::printf("ready\n");
        std::fflush(stdout);
    }
    const long long start = nowNs(CLOCK_MONOTONIC), deadline = start + (long long)(seconds * 1e9);
    long long frames = 0;
    XEvent e;
    while (nextEvent(d, &e, deadline)) {
        if (e.type != eventBase + XDamageNotify) continue;
        if (firstOnly) {
            std::printf("%lld\n", nowNs(CLOCK_REALTIME));
            return 0;
        }
        ++frames;
        XDamageSubtract(d, watch, None, None);
    }
    if (firstOnly)
        std::printf("0\n");
    else
        std::printf("%.1f\n", double(frames) / seconds);
    return 0;
}

int firstBall(Display* d, double seconds) {
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(d, &eventBase, &errorBase)) {
        std::fprintf(stderr, "peer_probe: no DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    const Damage watch = XDamageCreate(d, root, XDamageReportRawRectangles);
    XSync(d, False);
    for (XEvent e; XPending(d);) XNextEvent(d, &e);
    std::printf("ready\n");
    std::fflush(stdout);
    const long long full = (long long)DisplayWidth(d, DefaultScreen(d)) * DisplayHeight(d, DefaultScreen(d));
    const long long deadline = nowNs(CLOCK_MONOTONIC) + (long long)(seconds * 1e9);
    // Each time printed as soon as it is known, in order: any drawing, the full picture, the ball.
    int printed = 0;
    const auto print = [&](long long time) {
        std::printf("%lld\n", time);
        std::fflush(stdout);
        ++printed;
    };
    XEvent e;
    while (printed < 3 && nextEvent(d, &e, deadline)) {
        if (e.type != eventBase + XDamageNotify) continue;
        const auto* n = reinterpret_cast<const XDamageNotifyEvent*>(&e);
        const long long area = (long long)n->area.width * n->area.height, now = nowNs(CLOCK_REALTIME);
        if (printed == 0) print(now);
        if (printed == 1 && area >= full)
            print(now);
        else if (printed == 2 && area < full)
            print(now);
    }
    XDamageDestroy(d, watch);
    while (printed < 3) print(0);
    return 0;
}

int drawings(Display* d, double seconds) {
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(d, &eventBase, &errorBase)) return 2;
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    const Damage watch = XDamageCreate(d, root, XDamageReportRawRectangles);
    XSync(d, False);
    for (XEvent e; XPending(d);) XNextEvent(d, &e);
    std::printf("ready\n");
    std::fflush(stdout);
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    const long long full = (long long)width * height;
    const long long deadline = nowNs(CLOCK_MONOTONIC) + (long long)(seconds * 1e9);
    // The pixels drawn since the last whole-screen drawing: a picture put in
    // pieces (rectangle by rectangle) is whole once they cover the screen.
    std::vector<unsigned char> drawn(static_cast<std::size_t>(full));
    long long covered = 0;
    XEvent e;
    while (nextEvent(d, &e, deadline)) {
        if (e.type != eventBase + XDamageNotify) continue;
        const long long now = nowNs(CLOCK_REALTIME);
        const auto* n = reinterpret_cast<const XDamageNotifyEvent*>(&e);
        const bool whole = (long long)n->area.width * n->area.height >= full;
        if (whole) {
            std::fill(drawn.begin(), drawn.end(), 0);
            covered = 0;
        } else {
            const int x0 = std::max(0, int(n->area.x)), x1 = std::min(width, n->area.x + n->area.width);
            for (int y = std::max(0, int(n->area.y)); y < std::min(height, n->area.y + n->area.height); ++y)
                for (int x = x0; x < x1; ++x)
                    if (!drawn[std::size_t(y) * width + x]) drawn[std::size_t(y) * width + x] = 1, ++covered;
        }
        std::printf("%lld %d %d\n", now, whole ? 1 : 0, whole || covered == full ? 1 : 0);
    }
    XDamageDestroy(d, watch);
    std::fflush(stdout);
    return 0;
}

int stop(Display* d, const char* how) {
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const long long start = nowNs(CLOCK_MONOTONIC);
    if (std::strcmp(how, "key") == 0) {
        const KeyCode a = XKeysymToKeycode(d, XStringToKeysym("a"));
        XTestFakeKeyEvent(d, a, True, CurrentTime);
        XTestFakeKeyEvent(d, a, False, CurrentTime);
        XFlush(d);
    } else {
        kill(std::atoi(how), SIGTERM);
    }
    XEvent e;
    while (nextEvent(d, &e, start + 10'000'000'000LL))
        if (e.type == UnmapNotify || e.type == DestroyNotify) {
            std::printf("%.1f\n", double(nowNs(CLOCK_MONOTONIC) - start) / 1e6);
            return 0;
        }
    std::printf("-1\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "peer_probe: cannot open display\n");
        return 2;
    }
    int result = 2;
    if (std::strcmp(argv[1], "first-damage") == 0) result = damage(d, 20, true);
    if (std::strcmp(argv[1], "frames") == 0 && argc == 3) result = damage(d, std::atof(argv[2]), false);
    if (std::strcmp(argv[1], "stop") == 0 && argc == 3) result = stop(d, argv[2]);
    if (std::strcmp(argv[1], "drawings") == 0 && argc == 3) result = drawings(d, std::atof(argv[2]));
    if (std::strcmp(argv[1], "first-ball") == 0) result = firstBall(d, argc == 3 ? std::atof(argv[2]) : 20);
    XCloseDisplay(d);
    return result;
}
