/*
 * Waits for the next step while feeding X events to the handler. pace hands this object to the
 * pacer, whose call to waitUntil drains, sleeps in ppoll and drains again; waited_ tells pace
 * whether that happened. What the handler changes is seen through pending_.
 */
#include "x11_event_wait.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "services/posix/termination.h"

namespace cindrel::x11 {

X11EventWait::X11EventWait(xcb_connection_t* connection, std::function<void(const xcb_generic_event_t&)> handle,
                           std::function<bool()> pending)
    : connection_(connection), handle_(std::move(handle)), pending_(std::move(pending)) {}

void X11EventWait::pace(FramePacer& pacer) {
    waited_ = false;
    pacer.pace(*this);
    if (!waited_) drain();
}

bool X11EventWait::broken() const { return xcb_connection_has_error(connection_) != 0; }

FramePacer::Time X11EventWait::now() { return std::chrono::steady_clock::now().time_since_epoch(); }

void X11EventWait::drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        handle_(*event);
        std::free(event);
    }
}

bool X11EventWait::waitUntil(FramePacer::Time deadline) {
    waited_ = true;
    // What xcb read already (with a reply, say) never wakes the poll: take it first.
    drain();
    if (pending_() || posix::terminationRequested() || broken()) return true;
    const FramePacer::Time left = deadline - now();
    if (left > FramePacer::Time::zero()) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        // The remainder is passed on as nanoseconds: 1.5 s left gives 1 and 500000000.
        const timespec timeout{time_t(seconds.count()), long((left - seconds).count())};
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {posix::terminationFd(), POLLIN, 0}};
        // The result is not needed: timeout, input and an interrupting signal all lead to the same
        // drain and checks.
        ppoll(fds, posix::terminationFd() >= 0 ? 2 : 1, &timeout, nullptr);
        drain();
    }
    // False does not prove the deadline passed: an event that pending_ ignores ends the poll too.
    return pending_() || posix::terminationRequested() || broken();
}

}  // namespace cindrel::x11
