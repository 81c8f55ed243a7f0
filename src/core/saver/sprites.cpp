/*
 * Builds the ball's images from text maps and draws the ball with a mask, so that the background
 * shows around its outline. The maps become images when a sprite set is constructed, which the
 * holder puts off until the set is first asked for. Drawing takes two copies whose order matters.
 */
#include "core/saver/sprites.h"

#include "core/settings/conversions.h"

namespace cindrel {

const std::array<std::string_view, 20> kBallMap = {
    "....................",
    ".ww.....RRRR........",
    "..ww..RRRRRRRR......",
    "...wRRRRRRRRRRRR....",
    "...RRRRRRRRRRRRRR...",
    "...RRRRRRRRRRRRRR...",
    "..RRRRRYYRRRRRRRRR..",
    "..RRRRYYYYRRRRRRRd..",
    ".RRRRRRYYRRRRRRRRdd.",
    ".RRRRRRRRRRRRRRRRdd.",
    ".RRRRRRRRRRRRRRRddd.",
    ".RRRRRRRRRRRRRRRddd.",
    ".RRRRRRRRRRRRRRdddd.",
    "..RRRRRRRRRRRRRddd..",
    "..RRRRRRRRRRRRdddd..",
    "...RRRRRRRRRRdddd...",
    "...RRRRRRRRdddddd...",
    ".....ddRddddddd.....",
    ".......dddddd.......",
    "....................",
};

// Must be edited together with the ball's map: a coloured ball pixel over a '.' here would mix
// with the background instead of replacing it.
const std::array<std::string_view, 20> kMaskMap = {
    "#...................",
    ".##.....####........",
    "..##..########......",
    "...#############....",
    "...##############...",
    "...##############...",
    "..################..",
    "..################..",
    ".##################.",
    ".##################.",
    ".##################.",
    ".##################.",
    ".##################.",
    "..################..",
    "..################..",
    "...##############...",
    "...##############...",
    ".....##########.....",
    ".......######.......",
    "....................",
};

Pixel ballColour(char mark) {
    switch (mark) {
        case 'w': return rgb(128, 128, 0);
        case 'R': return rgb(255, 0, 0);
        case 'Y': return rgb(255, 255, 0);
        case 'd': return rgb(128, 0, 0);
        default: return kBlack;
    }
}

Pixel maskColour(char mark) { return mark == '#' ? kBlack : kWhite; }

// The width comes from the first row and the others are indexed unchecked, so no row may be
// shorter than that one.
Image imageFromMap(const std::array<std::string_view, 20>& map, Pixel (*colour)(char)) {
    Image image(int(map[0].size()), int(map.size()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.set(x, y, colour(map[y][x]));
    return image;
}

// Members are initialised in the order they are declared, so picBall has to stay declared ahead of
// picBack and the two sizes, which read it.
SpriteSet::SpriteSet()
    : picBall(imageFromMap(kBallMap, ballColour)),
      picBallmask(imageFromMap(kMaskMap, maskColour)),
      picBack(picBall),
      BallWidth(nearest16(picBall.width())),
      BallHeight(nearest16(picBall.height())) {}

Rect drawBall(Image& target, int x, int y, const SpriteSet& s) {
    // Black in the mask clears the pixels the ball will fill, and white keeps the background.
    // Painting then adds the colours to the cleared pixels; done the other way round, the mask
    // would wipe out the ball.
    copy(target, x, y, s.BallWidth, s.BallHeight, s.picBallmask, 0, 0, Rule::And);
    return copy(target, x, y, s.BallWidth, s.BallHeight, s.picBall, 0, 0, Rule::Paint);
}

// The reference holds until unload(); a call after that builds a new set.
SpriteSet& SpriteHolder::get() {
    if (!sprites_) sprites_ = std::make_unique<SpriteSet>();
    return *sprites_;
}

}  // namespace cindrel
