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
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "../../tests/x11/next_event.h"

namespace {

using probe::deadlineIn;
using probe::nextEvent;
using probe::nowNs;

// DAMAGE on the root window, children's drawing included, from now on: what
// the root held before is no news. Given up with the display.
struct RootDamage {
    Display* d;
    int eventBase;
    Damage damage;
    long long screenArea;

    // The next report until `deadline` (CLOCK_MONOTONIC ns); false on time-out.
    bool next(XDamageNotifyEvent* report, long long deadline) const {
        for (XEvent e; nextEvent(d, &e, deadline);)
            if (e.type == eventBase + XDamageNotify) {
                *report = *reinterpret_cast<const XDamageNotifyEvent*>(&e);
                return true;
            }
        return false;
    }
    // Clears what has been reported, so the next drawing is reported again.
    void subtract() const { XDamageSubtract(d, damage, None, None); }
    // Whether the report covers the whole screen (a full picture).
    bool wholeScreen(const XDamageNotifyEvent& report) const {
        return (long long)report.area.width * report.area.height >= screenArea;
    }
};

// Null without the extension (said on standard error).
std::optional<RootDamage> watchRoot(Display* d, int level) {
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(d, &eventBase, &errorBase)) {
        std::fprintf(stderr, "peer_probe: no DAMAGE extension\n");
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(d);
    // Children's drawing is counted on the root only when the root sees through them.
    XSelectInput(d, root, SubstructureNotifyMask);
    const RootDamage watch{d, eventBase, XDamageCreate(d, root, level),
                           (long long)DisplayWidth(d, DefaultScreen(d)) * DisplayHeight(d, DefaultScreen(d))};
    XSync(d, False);
    watch.subtract();
    XSync(d, False);
    for (XEvent e; XPending(d);) XNextEvent(d, &e);
    return watch;
}

void ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

// Every drawing reported on its own (raw rectangles), so none merge; "ready" once watching.
std::optional<RootDamage> watchDrawings(Display* d) {
    auto watch = watchRoot(d, XDamageReportRawRectangles);
    if (watch) ready();
    return watch;
}

int damage(Display* d, double seconds, bool firstOnly) {
    const auto watch = watchRoot(d, XDamageReportNonEmpty);
    if (!watch) return 2;
    if (firstOnly) ready();
    const long long deadline = deadlineIn(seconds);
    long long frames = 0;
    for (XDamageNotifyEvent report; watch->next(&report, deadline);) {
        if (firstOnly) {
            std::printf("%lld\n", nowNs(CLOCK_REALTIME));
            return 0;
        }
        ++frames;
        watch->subtract();
    }
    if (firstOnly)
        std::printf("0\n");
    else
        std::printf("%.1f\n", double(frames) / seconds);
    return 0;
}

int firstBall(Display* d, double seconds) {
    const auto watch = watchDrawings(d);
    if (!watch) return 2;
    const long long deadline = deadlineIn(seconds);
    // Each time printed as soon as it is known, in order: any drawing, the full picture, the ball.
    int printed = 0;
    const auto print = [&](long long time) {
        std::printf("%lld\n", time);
        std::fflush(stdout);
        ++printed;
    };
    for (XDamageNotifyEvent report; printed < 3 && watch->next(&report, deadline);) {
        const long long now = nowNs(CLOCK_REALTIME);
        if (printed == 0) print(now);
        if (printed == 1 && watch->wholeScreen(report))
            print(now);
        else if (printed == 2 && !watch->wholeScreen(report))
            print(now);
    }
    while (printed < 3) print(0);
    return 0;
}

int drawings(Display* d, double seconds) {
    const auto watch = watchDrawings(d);
    if (!watch) return 2;
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    const long long deadline = deadlineIn(seconds);
    // The pixels drawn since the last whole-screen drawing: a picture put in
    // pieces (rectangle by rectangle) is whole once they cover the screen.
    std::vector<unsigned char> drawn(static_cast<std::size_t>(watch->screenArea));
    long long covered = 0;
    for (XDamageNotifyEvent report; watch->next(&report, deadline);) {
        const long long now = nowNs(CLOCK_REALTIME);
        const bool whole = watch->wholeScreen(report);
        if (whole) {
            std::fill(drawn.begin(), drawn.end(), 0);
            covered = 0;
        } else {
            const auto& a = report.area;
            const int x0 = std::max(0, int(a.x)), x1 = std::min(width, a.x + a.width);
            for (int y = std::max(0, int(a.y)); y < std::min(height, a.y + a.height); ++y)
                for (int x = x0; x < x1; ++x)
                    if (!drawn[std::size_t(y) * width + x]) drawn[std::size_t(y) * width + x] = 1, ++covered;
        }
        std::printf("%lld %d %d\n", now, whole ? 1 : 0, whole || covered == watch->screenArea ? 1 : 0);
    }
    std::fflush(stdout);
    return 0;
}

int stop(Display* d, const char* how) {
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const long long start = nowNs();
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
            std::printf("%.1f\n", double(nowNs() - start) / 1e6);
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
