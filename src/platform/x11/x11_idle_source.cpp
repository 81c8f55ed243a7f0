#include "x11_idle_source.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/x11/x11_connection.h"
#include "xcb_reply.h"
#include "xcb_sync_library.h"

namespace cindrel::x11 {

namespace {

xcb_sync_int64_t int64(std::int64_t value) {
    return {std::int32_t(value >> 32), std::uint32_t(value & 0xffffffffu)};
}

std::int64_t value(const xcb_sync_int64_t& v) { return (std::int64_t(v.hi) << 32) | v.lo; }

xcb_sync_counter_t idleCounter(const XcbSync& sync, xcb_connection_t* c) {
    const auto list = reply(sync.list_system_counters_reply(c, sync.list_system_counters(c), nullptr));
    if (!list) return 0;
    // On the wire an entry is 14 bytes (counter, resolution, name length)
    // and its name, padded to four; libxcb's iterator steps by the struct's
    // size instead (16): walked here by hand.
    constexpr std::size_t kHead = 14;
    const auto* at = reinterpret_cast<const std::uint8_t*>(sync.list_system_counters_counters_iterator(list.get()).data);
    const auto* end = reinterpret_cast<const std::uint8_t*>(list.get()) + sizeof(*list) + list->length * 4u;
    for (std::uint32_t i = 0; i < list->counters_len && at + kHead <= end; ++i) {
        xcb_sync_counter_t counter = 0;
        std::uint16_t length = 0;
        std::memcpy(&counter, at, sizeof counter);
        std::memcpy(&length, at + 12, sizeof length);
        const auto* name = at + kHead;
        if (name + length > end) break;
        if (std::string(reinterpret_cast<const char*>(name), length) == "IDLETIME") return counter;
        at += (kHead + length + 3) & ~std::size_t(3);
    }
    return 0;
}

}  // namespace

std::unique_ptr<X11IdleSource> X11IdleSource::open(const X11Connection& connection) {
    xcb_connection_t* c = connection.get();
    const XcbSync* functions = xcbSync();
    if (!functions) {
        std::fprintf(stderr, "cindrel: libxcb-sync.so.1 could not be opened, so the X server's idle time cannot be watched\n");
        return nullptr;
    }
    const XcbSync& s = *functions;
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(c, s.id);
    const auto version = sync && sync->present ? reply(s.initialize_reply(c, s.initialize(c, 3, 1), nullptr))
                                               : Reply<xcb_sync_initialize_reply_t>(nullptr, &std::free);
    const xcb_sync_counter_t counter = version ? idleCounter(s, c) : 0;
    if (!counter) {
        std::fprintf(stderr, "cindrel: the X server has no idle time counter (XSync IDLETIME) to watch\n");
        return nullptr;
    }
    return std::unique_ptr<X11IdleSource>(new X11IdleSource(connection, sync->first_event, counter));
}

X11IdleSource::~X11IdleSource() {
    dropAlarms();
    xcb_flush(connection_.get());
}

void X11IdleSource::dropAlarms() {
    for (xcb_sync_alarm_t* a : {&idleAlarm_, &activeAlarm_})
        if (*a) xcbSync()->destroy_alarm(connection_.get(), std::exchange(*a, 0));
}

xcb_sync_alarm_t X11IdleSource::alarm(std::int64_t at, xcb_sync_testtype_t test) {
    xcb_connection_t* c = connection_.get();
    const xcb_sync_alarm_t id = xcb_generate_id(c);
    xcb_sync_create_alarm_value_list_t values{};
    values.counter = counter_;
    values.valueType = XCB_SYNC_VALUETYPE_ABSOLUTE;
    values.value = int64(at);
    values.testType = test;
    values.delta = int64(0);
    values.events = 1;
    xcbSync()->create_alarm_aux(c, id,
                                XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE | XCB_SYNC_CA_TEST_TYPE |
                                    XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS,
                                &values);
    return id;
}

void X11IdleSource::arm(std::chrono::milliseconds timeout) {
    // New alarms: what the old ones report from now on is not theirs.
    dropAlarms();
    const std::int64_t ms = timeout.count() > 1 ? timeout.count() : 2;
    idleAlarm_ = alarm(ms, XCB_SYNC_TESTTYPE_POSITIVE_TRANSITION);
    activeAlarm_ = alarm(ms - 1, XCB_SYNC_TESTTYPE_NEGATIVE_TRANSITION);
    xcb_connection_t* c = connection_.get();
    const XcbSync& sync = *xcbSync();
    const auto now = reply(sync.query_counter_reply(c, sync.query_counter(c, counter_), nullptr));
    // Idle for longer already (a run ended by a signal, not by input): no
    // transition will come until input.
    idleNow_ = now && value(now->counter_value) >= ms;
}

int X11IdleSource::fd() const { return xcb_get_file_descriptor(connection_.get()); }

bool X11IdleSource::prepare() { return xcb_flush(connection_.get()) > 0 && !connection_.lost(); }

bool X11IdleSource::dispatch(bool, std::vector<IdleEvent>& events) {
    if (std::exchange(idleNow_, false)) events.push_back(IdleEvent::Idle);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
        if ((event->response_type & 0x7f) == firstEvent_ + XCB_SYNC_ALARM_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_sync_alarm_notify_event_t*>(event);
            if (notify->alarm == idleAlarm_) events.push_back(IdleEvent::Idle);
            if (notify->alarm == activeAlarm_) events.push_back(IdleEvent::Active);
        }
        std::free(event);
    }
    return !connection_.lost();
}

std::string X11IdleSource::lostText() const { return connectionLostText(); }

bool xscreensaverDaemonRuns(xcb_connection_t* c, xcb_window_t root) {
    static constexpr char kName[] = "_SCREENSAVER_VERSION";
    const auto atom = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr));
    // Never interned: no daemon has ever set it on this server.
    if (!atom || atom->atom == XCB_NONE) return false;
    const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto property = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (property && property->type != XCB_NONE) return true;
    }
    return false;
}

namespace {

// DPMS by hand: libxcb's DPMS library is not one the tree builds with, and two
// requests without a body are all the watcher asks. The reply's fields start
// after its 8-byte head: Info gives the power level (CARD16) and the state
// (BOOL), GetTimeouts standby, suspend and off (CARD16 each).
Reply<std::uint8_t> dpmsRequest(xcb_connection_t* c, std::uint8_t minor) {
    static xcb_extension_t dpms = {"DPMS", 0};
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &dpms);
    if (!present || !present->present) return reply<std::uint8_t>(nullptr);
    struct {
        std::uint8_t major, minor;
        std::uint16_t length;
    } request{0, minor, 1};
    iovec parts[4] = {};
    parts[2] = {&request, sizeof request};
    xcb_protocol_request_t protocol = {1, &dpms, minor, 0};
    const unsigned sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    return reply(static_cast<std::uint8_t*>(xcb_wait_for_reply(c, sequence, nullptr)));
}

std::uint16_t field16(const std::uint8_t* reply, std::size_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, reply + 8 + at, sizeof value);
    return value;
}

// The shortest of DPMS's timeouts when it is on; 0 otherwise.
unsigned dpmsSeconds(xcb_connection_t* c) {
    const auto info = dpmsRequest(c, 7);
    if (!info || info.get()[8 + 2] == 0) return 0;
    const auto timeouts = dpmsRequest(c, 2);
    if (!timeouts) return 0;
    unsigned shortest = 0;
    for (std::size_t at : {0u, 2u, 4u})
        if (const unsigned t = field16(timeouts.get(), at); t && (!shortest || t < shortest)) shortest = t;
    return shortest;
}

}  // namespace

std::string serverBlanking(xcb_connection_t* c) {
    std::string said;
    const auto saver = reply(xcb_get_screen_saver_reply(c, xcb_get_screen_saver(c), nullptr));
    if (saver && saver->timeout)
        said = "the X server blanks the screen by itself after " + std::to_string(saver->timeout) +
               " s without input (xset s off turns that off)";
    if (const unsigned dpms = dpmsSeconds(c))
        said += (said.empty() ? "" : "; ") + std::string("its DPMS turns the screen off after ") +
                std::to_string(dpms) + " s (xset -dpms turns that off)";
    return said;
}

}  // namespace cindrel::x11
