#pragma once
// Windows icon files (.ico), as the resource compiler takes them for an ICON
// statement.
#include <cstdint>
#include <string>
#include <vector>

#include "icon_images.h"

namespace cindrel::icon {

// One file holding every image: each a 32-bit DIB with alpha and the AND mask
// (set where clear), as every Windows since XP and Wine draw them; the 256-pixel
// one as a PNG, as Windows since Vista keeps it, a few kilobytes where the DIB
// takes 270.
std::vector<std::uint8_t> icoFile(const std::vector<IconImage>& images);

}  // namespace cindrel::icon
