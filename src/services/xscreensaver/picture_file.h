#pragma once
// A picture file of the user's, decoded without a toolkit: PNG (libpng) and
// JPEG (libjpeg), told apart by their first bytes, not by the name. What a
// hack smears from xscreensaver's image folder (xscreensaver_prefs.h picks the
// file). Transparency is laid on black, as on the daemon's black window.
#include <optional>
#include <string>

#include "platform/image.h"

namespace cindrel::xscreensaver {

// The file's picture, or nothing when it cannot be read, is neither PNG nor
// JPEG, is damaged, or is larger than a few tens of millions of pixels. A JPEG
// much larger than `fitWidth` x `fitHeight` is decoded at a half, a quarter or
// an eighth of its size, never below that size, to spare memory and time.
std::optional<Image> readPictureFile(const std::string& path, int fitWidth, int fitHeight);

}  // namespace cindrel::xscreensaver
