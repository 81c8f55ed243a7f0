#pragma once
// libxcb-sync, opened by its soname when the watcher (--idle) first wants it:
// only the watcher waits on the server's IDLETIME counter, so a /s run and a
// hack do not map it. The package names it in its Depends, since no linked
// library does.
#include <xcb/sync.h>

namespace cindrel::x11 {

// The functions the idle source calls, by their names without "xcb_sync_".
#define CINDREL_XCB_SYNC_FUNCTIONS(X) \
    X(initialize) \
    X(initialize_reply) \
    X(list_system_counters) \
    X(list_system_counters_reply) \
    X(list_system_counters_counters_iterator) \
    X(create_alarm_aux) \
    X(destroy_alarm) \
    X(query_counter) \
    X(query_counter_reply)

struct XcbSync {
#define CINDREL_XCB_SYNC_MEMBER(name) decltype(&::xcb_sync_##name) name;
    CINDREL_XCB_SYNC_FUNCTIONS(CINDREL_XCB_SYNC_MEMBER)
#undef CINDREL_XCB_SYNC_MEMBER
    // The extension's name and xcb's cache slot for it (xcb_sync_id).
    xcb_extension_t* id;
};

// Loaded at the first call; null when the library or one of its symbols is missing.
const XcbSync* xcbSync();

}  // namespace cindrel::x11
