#pragma once
// The program's icon, drawn from the ball's pixel maps at any size.
//
// Scaling keeps the ball's pixels square and sharp: the largest whole multiple
// of the 20 x 20 ball that fits, centred (an even margin on every size asked
// for). Below 20 pixels, where no multiple fits, the icon samples the maps
// nearest-neighbour at each pixel's centre, so that 16 pixels drop 4 of the 20
// rows and columns and never blend two colours.
#include <cstdint>
#include <vector>

namespace cindrel::icon {

// A square picture with alpha: 0xAARRGGBB words, top row first. A pixel is
// either opaque (the ball, where its mask is opaque, the ash pixel included)
// or clear (0).
struct IconImage {
    int size = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
    bool opaque(int x, int y) const { return (at(x, y) >> 24) != 0; }
};

IconImage drawIcon(int size);

}  // namespace cindrel::icon
