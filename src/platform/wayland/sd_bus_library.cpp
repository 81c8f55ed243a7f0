/*
 * Loads libsystemd at run time and fills one shared table of its functions, or gives null.
 */
#include "sd_bus_library.h"

#include "services/posix/shared_library.h"

namespace cindrel::wayland {

namespace {

const SdBus* loaded() {
    static SdBus functions;
    void* library = posix::openLibrary("libsystemd.so.0");
    if (!library) return nullptr;
#define CINDREL_SD_BUS_LOAD(name) &&posix::loadFunction(library, "sd_bus_" #name, functions.name)
    // Expands to a chain of && that stops at the first function not found, so a partly filled
    // table is never handed out.
    const bool all = true CINDREL_SD_BUS_FUNCTIONS(CINDREL_SD_BUS_LOAD);
#undef CINDREL_SD_BUS_LOAD
    return all ? &functions : nullptr;
}

}  // namespace

const SdBus* sdBus() {
    static const SdBus* const functions = loaded();
    return functions;
}

}  // namespace cindrel::wayland
