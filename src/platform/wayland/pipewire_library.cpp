/*
 * Fills a table of function pointers from the library, once per process.
 */
#include "pipewire_library.h"

#include "services/posix/shared_library.h"

namespace cindrel::wayland {

namespace {

const PipeWire* loaded() {
    static PipeWire functions;
    void* library = posix::openLibrary("libpipewire-0.3.so.0");
    if (!library) return nullptr;
#define CINDREL_PW_LOAD(name) &&posix::loadFunction(library, "pw_" #name, functions.name)
    // Expands to a chain of &&, so loading stops at the first missing symbol.
    const bool all = true CINDREL_PW_FUNCTIONS(CINDREL_PW_LOAD);
#undef CINDREL_PW_LOAD
    if (!all) return nullptr;
    functions.init(nullptr, nullptr);
    return &functions;
}

}  // namespace

// The static keeps a failure too: after one null, later calls do not try again.
const PipeWire* pipeWire() {
    static const PipeWire* const functions = loaded();
    return functions;
}

}  // namespace cindrel::wayland
