/*
 * Reports when a seat goes idle and when it becomes active again, over a Wayland connection of its
 * own. openIdleSource() connects and binds the globals; arm() then asks for a notification, whose
 * callbacks collect in events_. Each turn after that is prepare(), a poll of fd(), and dispatch()
 * with whether it was readable, which hands the collected events over. Between prepare() and
 * dispatch() a libwayland read stays announced.
 */
#include "wayland_idle_source.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ext-idle-notify-client.h"
#include "kde-idle-client.h"

namespace cindrel::wayland {

namespace {

class WaylandIdleSource final : public IdleSource {
public:
    // Takes ownership of the display: the destructor disconnects it.
    explicit WaylandIdleSource(wl_display* display) : display_(display) {}
    ~WaylandIdleSource() override;

    bool bindGlobals();
    void arm(std::chrono::milliseconds timeout) override;
    int fd() const override { return wl_display_get_fd(display_); }
    bool prepare() override;
    bool dispatch(bool readable, std::vector<IdleEvent>& events) override;
    std::string lostText() const override;

private:
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    void dropNotification();
    void said(IdleEvent event) { events_.push_back(event); }

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    std::vector<IdleEvent> events_;
    // True from a successful wl_display_prepare_read until dispatch() reads or cancels.
    bool preparedRead_ = false;
    int flushError_ = 0;
};

void WaylandIdleSource::global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* s = static_cast<WaylandIdleSource*>(data);
    const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    // The first seat: the one a session's input comes from.
    if (is(wl_seat_interface) && !s->seat_)
        s->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (is(ext_idle_notifier_v1_interface))
        s->notifier_ =
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (is(org_kde_kwin_idle_interface))
        s->kdeIdle_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

// One round trip is enough: the globals are bound in the callback, and no event from the bound
// objects is needed. False means the connection broke, there is no seat, or neither idle protocol
// is offered; arm() relies on this having returned true. The listener is static because libwayland
// keeps its address.
bool WaylandIdleSource::bindGlobals() {
    static const wl_registry_listener listener = {global, globalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    return wl_display_roundtrip(display_) >= 0 && seat_ && (notifier_ || kdeIdle_);
}

// The pointers are set to null as the objects go, so that arm() and the destructor can both call
// this, with or without a notification standing.
void WaylandIdleSource::dropNotification() {
    if (notification_) ext_idle_notification_v1_destroy(std::exchange(notification_, nullptr));
    if (kdeTimeout_) org_kde_kwin_idle_timeout_release(std::exchange(kdeTimeout_, nullptr));
}

WaylandIdleSource::~WaylandIdleSource() {
    dropNotification();
    if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
    if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void WaylandIdleSource::arm(std::chrono::milliseconds timeout) {
    dropNotification();
    // Events of the old notification still queued are for a proxy now gone:
    // libwayland drops them.
    events_.clear();
    // A timeout of 0 or less becomes 1 ms. Unclamped, -5 would turn into 4294967291 as an unsigned
    // value, an idle time of some 49 days.
    const auto ms = std::uint32_t(timeout.count() > 0 ? timeout.count() : 1);
    // ext-idle-notify is preferred where both are offered. The other branch needs no test of
    // kdeIdle_, since bindGlobals() has made sure that one of the two is there.
    if (notifier_) {
        static const ext_idle_notification_v1_listener listener = {
            [](void* data, ext_idle_notification_v1*) { static_cast<WaylandIdleSource*>(data)->said(IdleEvent::Idle); },
            [](void* data, ext_idle_notification_v1*) {
                static_cast<WaylandIdleSource*>(data)->said(IdleEvent::Active);
            }};
        notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, ms, seat_);
        ext_idle_notification_v1_add_listener(notification_, &listener, this);
    } else {
        static const org_kde_kwin_idle_timeout_listener listener = {
            [](void* data, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleSource*>(data)->said(IdleEvent::Idle); },
            [](void* data, org_kde_kwin_idle_timeout*) {
                static_cast<WaylandIdleSource*>(data)->said(IdleEvent::Active);
            }};
        kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, ms);
        org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &listener, this);
    }
}

bool WaylandIdleSource::prepare() {
    // A read can only be announced once the queue is empty. The callbacks run here may already add
    // to events_, which the next dispatch() hands over.
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return false;
    preparedRead_ = true;
    // A full socket: wait until the compositor reads, as the saver does.
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN && errno != EINTR) {
            flushError_ = errno;
            return false;
        }
        pollfd out{fd(), POLLOUT, 0};
        poll(&out, 1, -1);
    }
    return true;
}

// Adds to `events` without clearing it. When the poll ended for another reason, `readable` is
// false and the announced read is cancelled, since a read would have no data to take. Without a
// prepare() before it, only events already queued are dispatched.
bool WaylandIdleSource::dispatch(bool readable, std::vector<IdleEvent>& events) {
    if (std::exchange(preparedRead_, false)) {
        if (readable) {
            if (wl_display_read_events(display_) < 0) return false;
        } else {
            wl_display_cancel_read(display_);
        }
    }
    if (wl_display_dispatch_pending(display_) < 0) return false;
    events.insert(events.end(), events_.begin(), events_.end());
    events_.clear();
    return wl_display_get_error(display_) == 0;
}

std::string WaylandIdleSource::lostText() const {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // libwayland's own error comes first; the errno of a failed flush stands in when it has none.
    const int error = wl_display_get_error(display_) ? wl_display_get_error(display_) : flushError_;
    return std::string("the Wayland compositor at WAYLAND_DISPLAY=") + (name ? name : "") + " went away" +
           (error ? std::string(" (") + std::strerror(error) + ")" : std::string());
}

}  // namespace

std::unique_ptr<IdleSource> openIdleSource(bool& answered) {
    answered = false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    // Set before the globals are looked at, so null with `answered` true means that a compositor
    // is there but has no usable seat or idle protocol, or broke off during the round trip.
    answered = true;
    auto source = std::make_unique<WaylandIdleSource>(display);
    // The source already owns the display, so returning null here also closes the connection.
    if (!source->bindGlobals()) return nullptr;
    return source;
}

}  // namespace cindrel::wayland
