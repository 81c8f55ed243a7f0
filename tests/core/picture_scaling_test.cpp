// A picture brought to the size it is shown at: whole, centred, proportions kept.
#include <gtest/gtest.h>

#include "core/saver/picture_scaling.h"

namespace cindrel {
namespace {

// A picture whose every pixel says where it is.
Image numbered(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.set(x, y, rgb(std::uint8_t(x * 10), std::uint8_t(y * 10), 77));
    return image;
}

TEST(FitInto, TheSameSizeIsCopiedAsItIs) {
    const Image picture = numbered(6, 4);
    Image target(6, 4, kWhite);
    fitInto(picture, target);
    EXPECT_EQ(target, picture);
}

TEST(FitInto, AWiderPictureFillsTheWidthBetweenBlackBandsAndATallerOneTheHeight) {
    struct Case {
        int pw, ph, tw, th;
        Rect inside;
    };
    for (const Case c : {Case{8, 2, 4, 4, {0, 1, 4, 1}},     // halved: bands above and below
                         Case{2, 8, 4, 4, {1, 0, 1, 4}},     // halved: bands left and right
                         Case{3, 2, 12, 12, {0, 2, 12, 8}},  // made larger
                         Case{1000, 1, 10, 10, {0, 4, 10, 1}}}) {
        Image target(c.tw, c.th, kWhite);
        fitInto(Image(c.pw, c.ph, rgb(200, 100, 50)), target);
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x) {
                const bool in = x >= c.inside.x && x < c.inside.x + c.inside.width && y >= c.inside.y &&
                                y < c.inside.y + c.inside.height;
                EXPECT_EQ(target.at(x, y), in ? rgb(200, 100, 50) : kBlack)
                    << c.pw << "x" << c.ph << " in " << c.tw << "x" << c.th << " at " << x << "," << y;
            }
    }
}

TEST(ScaleInto, APixelMadeSmallerIsTheMeanOfWhatItCovers) {
    Image picture(4, 2, kBlack);
    picture.set(0, 0, kWhite);
    picture.set(1, 1, kWhite);  // the left 2x2 block: half white
    picture.set(2, 0, rgb(100, 0, 0));
    picture.set(3, 0, rgb(100, 0, 0));
    picture.set(2, 1, rgb(100, 0, 0));
    picture.set(3, 1, rgb(100, 0, 0));
    Image target(2, 1);
    scaleInto(picture, target);
    EXPECT_EQ(target.at(0, 0), rgb(128, 128, 128));
    EXPECT_EQ(target.at(1, 0), rgb(100, 0, 0));
}

}  // namespace
}  // namespace cindrel
