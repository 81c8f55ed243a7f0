#pragma once
// Libraries a path needs that other runs should not map (sd-bus, PipeWire,
// the picture decoders): opened by their sonames when first wanted, each with
// its one table of functions.
#include <dlfcn.h>

namespace cindrel::posix {

// The library, kept open for the rest of the process (the functions are its);
// null where it is not installed.
inline void* openLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// One function of the table; false where the library lacks it.
template <typename Function>
bool loadFunction(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace cindrel::posix
