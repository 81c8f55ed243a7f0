// The sprite set as drawn from its maps.
#include <gtest/gtest.h>

#include "core/saver/sprites.h"

namespace cindrel {
namespace {

TEST(Sprites, PicturesFollowTheMaps) {
    const SpriteSet s;
    EXPECT_EQ(s.BallWidth, 20);
    EXPECT_EQ(s.BallHeight, 20);
    EXPECT_EQ(s.picBall.at(1, 1), rgb(128, 128, 0));   // wick
    EXPECT_EQ(s.picBall.at(8, 1), rgb(255, 0, 0));     // red
    EXPECT_EQ(s.picBall.at(7, 6), rgb(255, 255, 0));   // highlight
    EXPECT_EQ(s.picBall.at(17, 7), rgb(128, 0, 0));    // shade
    EXPECT_EQ(s.picBall.at(0, 0), kBlack);
    // In the mask picture black marks the opaque pixels and white the transparent ones, so the ash
    // corner is black here although the ball map is empty there.
    EXPECT_EQ(s.picBallmask.at(0, 0), kBlack);
    EXPECT_EQ(s.picBallmask.at(19, 19), kWhite);
    EXPECT_EQ(s.picBack, s.picBall);
    // The mask is opaque exactly where the ball is not black, plus the ash pixel at (0, 0).
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(kMaskMap[y][x] == '#', kBallMap[y][x] != '.' || (x == 0 && y == 0)) << x << "," << y;
}

TEST(Sprites, BallOnWhiteColoursExactlyTheMaskShapePlusTheAshPixel) {
    const SpriteSet s;
    // On a white ground the black ash pixel shows up; on black it could not be told from an
    // untouched one.
    Image white(30, 30, kWhite);
    drawBall(white, 5, 5, s);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 5 && y >= 5 && x < 25 && y < 25;
            // The inside test must come first: it keeps both map indices within 0 to 19. Image
            // pixel (5, 5) reads map cell (0, 0).
            const Pixel expected = inside && kMaskMap[y - 5][x - 5] == '#' ? s.picBall.at(x - 5, y - 5) : kWhite;
            EXPECT_EQ(white.at(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(white.at(5, 5), kBlack);  // the ash
}

TEST(Sprites, BallAtMinusFiveChangesOnlyItsVisibleLowerRightPart) {
    const SpriteSet s;
    const Pixel grey = rgb(0x55, 0x66, 0x77);
    Image image(40, 30, grey);
    const Rect written = drawBall(image, -5, -5, s);
    // Five of the ball's 20 columns and rows fall off the image, leaving 15 of each. The rectangle
    // is the clipped box, including transparent pixels that stay grey.
    EXPECT_EQ(written, (Rect{0, 0, 15, 15}));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Adding 5 undoes the offset, so image pixel (0, 0) shows map cell (5, 5). The limit
            // of 15 also guards the lookup, since x = 15 would read column 20, past the map's end.
            const bool ball = x < 15 && y < 15 && kMaskMap[y + 5][x + 5] == '#';
            EXPECT_EQ(image.at(x, y), ball ? s.picBall.at(x + 5, y + 5) : grey) << x << "," << y;
        }
}

TEST(Sprites, HolderLoadsOnFirstUseAndUnloads) {
    SpriteHolder holder;
    EXPECT_FALSE(holder.loaded());
    SpriteSet& first = holder.get();
    // Comparing addresses, not contents, proves that the second call returns the set already
    // loaded and does not build another.
    EXPECT_EQ(&first, &holder.get());
    holder.unload();
    EXPECT_FALSE(holder.loaded());
    holder.unload();  // unloading what is not loaded does nothing
}

}  // namespace
}  // namespace cindrel
