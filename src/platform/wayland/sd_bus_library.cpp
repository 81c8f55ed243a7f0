/*
 * Resolves the sd-bus functions into one static table on first use. The outcome is kept in a
 * static too, so a failed load stays null and is not tried again.
 */
#include "sd_bus_library.h"

#include <dlfcn.h>

namespace cindrel::wayland {

namespace {

template <typename Function>
bool load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const SdBus* loaded() {
    static SdBus functions;
    // Kept open for the rest of the process: the functions are its.
    void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
#define CINDREL_SD_BUS_LOAD(name) &&load(library, "sd_bus_" #name, functions.name)
    // Expands to `true && load(...) && load(...)`, so the first missing function ends the lookup
    // and the partly filled table is not handed out.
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
