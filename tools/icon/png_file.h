#pragma once
// PNG files of icons: 8-bit RGBA, compressed with zlib.
#include <cstdint>
#include <vector>

#include "icon_images.h"

namespace cindrel::icon {

std::vector<std::uint8_t> pngFile(const IconImage& image);

}  // namespace cindrel::icon
