#include "services/posix/picture_libraries.h"

#include <dlfcn.h>

namespace cindrel::posix {

// The headers' own versions: a library of another soname has another ABI.
static_assert(PNG_LIBPNG_VER_SONUM == 16, "libpng16.so.16 is the library opened");
static_assert(JPEG_LIB_VERSION == 62, "libjpeg.so.62 is the library opened");
static_assert(ZLIB_VER_MAJOR == 1, "libz.so.1 is the library opened");

namespace {

template <typename Function>
bool load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Kept open for the rest of the process: the functions are its.
#define CINDREL_PICTURE_LOAD(name) &&load(library, #name, functions.name)

const PngLibrary* loadPng() {
    static PngLibrary functions;
    void* library = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
    return library && (true CINDREL_PNG_FUNCTIONS(CINDREL_PICTURE_LOAD)) ? &functions : nullptr;
}

const JpegLibrary* loadJpeg() {
    static JpegLibrary functions;
    void* library = dlopen("libjpeg.so.62", RTLD_NOW | RTLD_LOCAL);
    return library && (true CINDREL_JPEG_FUNCTIONS(CINDREL_PICTURE_LOAD)) ? &functions : nullptr;
}

const ZlibLibrary* loadZlib() {
    static ZlibLibrary functions;
    void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    return library && (true CINDREL_ZLIB_FUNCTIONS(CINDREL_PICTURE_LOAD)) ? &functions : nullptr;
}

#undef CINDREL_PICTURE_LOAD

}  // namespace

const PngLibrary* pngLibrary() {
    static const PngLibrary* const functions = loadPng();
    return functions;
}

const JpegLibrary* jpegLibrary() {
    static const JpegLibrary* const functions = loadJpeg();
    return functions;
}

const ZlibLibrary* zlibLibrary() {
    static const ZlibLibrary* const functions = loadZlib();
    return functions;
}

}  // namespace cindrel::posix
