#pragma once
// Waiting for the X server's next event until a deadline, for the probes that
// ask the server what a test or a benchmark cannot see (tests/x11/x11_probe,
// bench/x11/peer_probe): one more client, on Xlib.
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

namespace probe {

// Nanoseconds on `clock`: CLOCK_MONOTONIC for deadlines, CLOCK_REALTIME for
// times another process compares.
inline long long nowNs(clockid_t clock = CLOCK_MONOTONIC) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// The deadline `seconds` from now, on CLOCK_MONOTONIC.
inline long long deadlineIn(double seconds) { return nowNs() + (long long)(seconds * 1e9); }

// Waits for the next event until `deadline` (CLOCK_MONOTONIC ns); false on time-out.
inline bool nextEvent(Display* d, XEvent* e, long long deadline) {
    while (!XPending(d)) {
        const long long left = deadline - nowNs();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, int(left / 1'000'000 + 1));
    }
    XNextEvent(d, e);
    return true;
}

}  // namespace probe
