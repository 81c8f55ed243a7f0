/*
 * Opens libxcb-sync at run time and fills one static table of its functions, which callers get
 * whole or not at all.
 */
#include "xcb_sync_library.h"

#include "services/posix/shared_library.h"

namespace cindrel::x11 {

namespace {

const XcbSync* loaded() {
    static XcbSync functions;
    void* library = posix::openLibrary("libxcb-sync.so.1");
    if (!library) return nullptr;
#define CINDREL_XCB_SYNC_LOAD(name) &&posix::loadFunction(library, "xcb_sync_" #name, functions.name)
    const bool all = true CINDREL_XCB_SYNC_FUNCTIONS(CINDREL_XCB_SYNC_LOAD) &&
                     posix::loadFunction(library, "xcb_sync_id", functions.id);
#undef CINDREL_XCB_SYNC_LOAD
    return all ? &functions : nullptr;
}

}  // namespace

const XcbSync* xcbSync() {
    // A failed load is kept too: later calls get the same null without trying again.
    static const XcbSync* const functions = loaded();
    return functions;
}

}  // namespace cindrel::x11
