#pragma once
// The picture decoders, opened only when a picture file is read (a hack's
// picture from the user's folder, the desktop portal's screenshot): an X11
// /s run and a hack on the desktop's snapshot read none, so libpng, libjpeg
// and zlib are not mapped into them. The package names the three in its
// Depends, since no linked library does.
#include <png.h>
#include <zlib.h>
// jpeglib.h wants FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace cindrel::posix {

// The functions the readers call, under their own names, one list a library.
#define CINDREL_PNG_FUNCTIONS(X) \
    X(png_image_begin_read_from_file) \
    X(png_image_begin_read_from_memory) \
    X(png_image_finish_read) \
    X(png_image_free)

#define CINDREL_JPEG_FUNCTIONS(X) \
    X(jpeg_std_error) \
    X(jpeg_CreateDecompress) \
    X(jpeg_destroy_decompress) \
    X(jpeg_mem_src) \
    X(jpeg_read_header) \
    X(jpeg_calc_output_dimensions) \
    X(jpeg_start_decompress) \
    X(jpeg_read_scanlines) \
    X(jpeg_finish_decompress)

#define CINDREL_ZLIB_FUNCTIONS(X) X(crc32)

#define CINDREL_PICTURE_MEMBER(name) decltype(&::name) name;
struct PngLibrary {
    CINDREL_PNG_FUNCTIONS(CINDREL_PICTURE_MEMBER)
};
struct JpegLibrary {
    CINDREL_JPEG_FUNCTIONS(CINDREL_PICTURE_MEMBER)
};
struct ZlibLibrary {
    CINDREL_ZLIB_FUNCTIONS(CINDREL_PICTURE_MEMBER)
};
#undef CINDREL_PICTURE_MEMBER

// Each from the soname the headers were written for, loaded at the first
// call; null when the library or one of its functions is missing.
const PngLibrary* pngLibrary();
const JpegLibrary* jpegLibrary();
const ZlibLibrary* zlibLibrary();

}  // namespace cindrel::posix
