#pragma once
// Windows icon files (.ico), as the resource compiler takes them for an ICON
// statement.
#include <cstdint>
#include <string>
#include <vector>

#include "icon_images.h"

namespace cindrel::icon {

// One file holding every image: each a 32-bit DIB with alpha and the AND mask
// (set where clear), which every Windows since XP and Wine draw alike, 256
// pixels included.
std::vector<std::uint8_t> icoFile(const std::vector<IconImage>& images);

}  // namespace cindrel::icon
