/*
 * Loads the three picture libraries at run time and gives callers a table of function pointers for
 * each. Each public getter keeps the outcome of its first call in a static, so a failed load is
 * remembered as null and not tried again.
 */
#include "services/posix/picture_libraries.h"

#include "shared_library.h"

namespace cindrel::posix {

// The headers' own versions: a library of another soname has another ABI.
static_assert(PNG_LIBPNG_VER_SONUM == 16, "libpng16.so.16 is the library opened");
static_assert(JPEG_LIB_VERSION == 62, "libjpeg.so.62 is the library opened");
static_assert(ZLIB_VER_MAJOR == 1, "libz.so.1 is the library opened");

namespace {

// Each listed name adds one && term after the leading true, so loading stops at the first function
// that fails.
#define CINDREL_PICTURE_LOAD(name) &&loadFunction(library, #name, functions.name)

// The table is static, so the returned pointer stays valid; a partly filled table is not handed
// out, as one failure gives null.
const PngLibrary* loadPng() {
    static PngLibrary functions;
    void* library = openLibrary("libpng16.so.16");
    return library && (true CINDREL_PNG_FUNCTIONS(CINDREL_PICTURE_LOAD)) ? &functions : nullptr;
}

const JpegLibrary* loadJpeg() {
    static JpegLibrary functions;
    void* library = openLibrary("libjpeg.so.62");
    return library && (true CINDREL_JPEG_FUNCTIONS(CINDREL_PICTURE_LOAD)) ? &functions : nullptr;
}

const ZlibLibrary* loadZlib() {
    static ZlibLibrary functions;
    void* library = openLibrary("libz.so.1");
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
