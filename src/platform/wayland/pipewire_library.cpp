#include "pipewire_library.h"

#include <dlfcn.h>

namespace cindrel::wayland {

namespace {

template <typename Function>
bool load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const PipeWire* loaded() {
    static PipeWire functions;
    // Kept open for the rest of the process: the functions are its.
    void* library = dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
#define CINDREL_PW_LOAD(name) &&load(library, "pw_" #name, functions.name)
    const bool all = true CINDREL_PW_FUNCTIONS(CINDREL_PW_LOAD);
#undef CINDREL_PW_LOAD
    if (!all) return nullptr;
    functions.init(nullptr, nullptr);
    return &functions;
}

}  // namespace

const PipeWire* pipeWire() {
    static const PipeWire* const functions = loaded();
    return functions;
}

}  // namespace cindrel::wayland
