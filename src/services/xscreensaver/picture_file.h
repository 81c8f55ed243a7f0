#pragma once
// A picture file of the user's, decoded without a toolkit: PNG (libpng) and
// JPEG (libjpeg), told apart by their first bytes, not by the name. What a
// hack smears from xscreensaver's image folder (xscreensaver_prefs.h picks the
// file). Transparency is laid on black, as on the daemon's black window.
#include <optional>
#include <string>
#include <string_view>

#include "platform/image.h"

namespace cindrel::xscreensaver {

// The file's picture, or nothing when it is no regular file or larger than
// 256 MiB, is neither PNG nor JPEG, is damaged or cut short (a PNG's chunks
// up to IEND must be whole and match their checksums; a JPEG must decode
// without a warning), or is larger than a few tens of millions of pixels. A
// CMYK or YCCK JPEG is converted to RGB. A JPEG much larger than `fitWidth` x
// `fitHeight` is decoded at a half, a quarter or an eighth of its size, never
// below that size, to spare memory and time.
std::optional<Image> readPictureFile(const std::string& path, int fitWidth, int fitHeight);

// The same, from the file's bytes.
std::optional<Image> decodePicture(std::string_view bytes, int fitWidth, int fitHeight);

// Whether a PNG file's chunks are each whole and match their checksums, up to
// its IEND. Decoders return a picture from a file cut after its image data, or
// with a damaged block, and say nothing.
bool pngIsWhole(std::string_view bytes);

}  // namespace cindrel::xscreensaver
