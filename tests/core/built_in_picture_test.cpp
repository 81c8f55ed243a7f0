// The built-in picture drawn in bands (as a hack's threads draw it) is the
// picture drawn whole, pixel for pixel, wherever the bands meet.
#include <gtest/gtest.h>

#include <vector>

#include "core/saver/built_in_picture.h"

namespace cindrel {
namespace {

TEST(BuiltInPicture, BandsDrawnApartMakeThePictureDrawnWhole) {
    struct Case {
        int width, height;
        std::vector<int> cuts;  // the bands' edges, top to bottom
    };
    // Cuts on and beside the grid's rows (every 64th), through the windows'
    // title bars and bodies, one-row bands, and bands past the edges.
    for (const Case& c : {Case{1920, 1080, {0, 135, 270, 405, 540, 675, 810, 945, 1080}},
                          Case{1920, 1080, {0, 64, 65, 128, 127, 1080}},
                          Case{640, 480, {0, 48, 49, 50, 150, 151, 300, 480}},
                          Case{7, 3, {0, 1, 2, 3}},
                          Case{200, 100, {-5, 30, 60, 250}}}) {
        const Image whole = builtInPicture(c.width, c.height);
        Image banded(c.width, c.height, kWhite);
        for (std::size_t i = 0; i + 1 < c.cuts.size(); ++i) drawBuiltInPictureRows(banded, c.cuts[i], c.cuts[i + 1]);
        EXPECT_EQ(banded, whole) << c.width << " x " << c.height;
    }
}

TEST(BuiltInPicture, ABandDrawsOnlyItsOwnRows) {
    Image image(320, 200, kWhite);
    drawBuiltInPictureRows(image, 50, 60);
    const Image whole = builtInPicture(320, 200);
    for (int y = 0; y < 200; ++y) {
        const bool inside = y >= 50 && y < 60;
        for (int x = 0; x < 320; x += 7)
            ASSERT_EQ(image.at(x, y), inside ? whole.at(x, y) : kWhite) << x << ", " << y;
    }
    // Empty and reversed bands draw nothing.
    Image untouched(320, 200, kWhite);
    drawBuiltInPictureRows(untouched, 60, 50);
    drawBuiltInPictureRows(untouched, 300, 400);
    EXPECT_EQ(untouched, Image(320, 200, kWhite));
}

}  // namespace
}  // namespace cindrel
