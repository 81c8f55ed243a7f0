#pragma once
// The sprite set: the ball, its mask and the buffer for the background under
// the ball, each 20 x 20, made from the text maps declared here at first use.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/image.h"

namespace cindrel {

// One character a pixel, top row first. Ball: . black, w olive wick, R red,
// Y yellow highlight, d dark red. Mask: # black (opaque), . white (clear).
// The mask is opaque where the ball is not black, and at (0, 0), where the ball
// is black: each draw stamps a black pixel beyond the wick's tip, the ash.
extern const std::array<std::string_view, 20> kBallMap;
extern const std::array<std::string_view, 20> kMaskMap;

// The colour of a mark in each map.
Pixel ballColour(char mark);
Pixel maskColour(char mark);
// An image made from a map and its palette.
Image imageFromMap(const std::array<std::string_view, 20>& map, Pixel (*colour)(char));

struct SpriteSet {
    SpriteSet();
    Image picBall;
    Image picBallmask;
    Image picBack;  // starts as a copy of the ball; always overwritten before it is read
    std::int16_t BallWidth;
    std::int16_t BallHeight;
};

// Draws the ball at (x, y): the mask with AND, then the ball with PAINT.
// Returns the rectangle written.
Rect drawBall(Image& target, int x, int y, const SpriteSet& sprites);

// The hidden holder of the sprite set: loaded on first use, unloaded explicitly.
class SpriteHolder {
public:
    SpriteSet& get();
    void unload() { sprites_.reset(); }
    bool loaded() const { return sprites_ != nullptr; }

private:
    std::unique_ptr<SpriteSet> sprites_;
};

}  // namespace cindrel
