// The rectangle copy: its three rules and its clipping against both images.
#include <gtest/gtest.h>

#include "platform/image.h"

namespace cindrel {
namespace {

// A small image whose every pixel is distinct, so a misplaced copy shows.
Image numbered(int w, int h, Pixel base) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.set(x, y, 0xFF000000u | (base + Pixel(y * w + x)));
    return image;
}

// The rule applied pixel by pixel, with the clipping written out the slow way.
Image reference(const Image& dst, int dx, int dy, int w, int h, const Image& src, int sx, int sy, Rule rule) {
    Image out = dst;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int tx = dx + x, ty = dy + y, fx = sx + x, fy = sy + y;
            if (tx < 0 || ty < 0 || tx >= dst.width() || ty >= dst.height()) continue;
            if (fx < 0 || fy < 0 || fx >= src.width() || fy >= src.height()) continue;
            const Pixel d = dst.at(tx, ty), s = src.at(fx, fy);
            out.set(tx, ty, rule == Rule::Copy ? s : rule == Rule::And ? (d & s) : (d | s));
        }
    return out;
}

struct CopyCase {
    int dx, dy, w, h, sx, sy;
};

TEST(Copy, EveryRuleMatchesPixelByPixelReferenceAndTouchesNothingOutsideTheClip) {
    const CopyCase cases[] = {
        {0, 0, 6, 5, 0, 0},       // whole source
        {3, 2, 6, 5, 0, 0},       // overhangs right and bottom
        {-5, -5, 20, 20, 0, 0},   // negative destination, larger than both
        {2, 1, 4, 3, -2, -1},     // negative source origin
        {1, 1, 3, 3, 4, 3},       // source overhangs its own edge
        {9, 0, 5, 5, 0, 0},       // wholly to the right
        {0, -7, 5, 5, 0, 0},      // wholly above
        {0, 0, 0, 5, 0, 0},       // empty width
        {0, 0, 5, -3, 0, 0},      // negative height
        {-30000, 30000, 8, 8, 0, 0},        // far away
    };
    const Image src = numbered(6, 5, 0x10000);
    for (const Rule rule : {Rule::Copy, Rule::And, Rule::Paint})
        for (const CopyCase& c : cases) {
            Image dst = numbered(9, 7, 0x0F0F0);
            const Image expected = reference(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, rule);
            copy(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, rule);
            EXPECT_EQ(dst, expected) << "rule " << std::hex << unsigned(rule) << std::dec << " at (" << c.dx
                                     << ", " << c.dy << ") size " << c.w << "x" << c.h << " from (" << c.sx
                                     << ", " << c.sy << ")";
        }
}

TEST(Copy, ReturnsTheWrittenRectangle) {
    Image dst(10, 10);
    const Image src(20, 20);
    EXPECT_EQ(copy(dst, -5, -5, 20, 20, src, 0, 0, Rule::Copy), (Rect{0, 0, 10, 10}));
    EXPECT_EQ(copy(dst, 8, 3, 20, 20, src, 0, 0, Rule::Copy), (Rect{8, 3, 2, 7}));
    EXPECT_EQ(copy(dst, -30000, -30000, 60000, 60000, src, -29990, -29990, Rule::Copy), (Rect{0, 0, 10, 10}));
    EXPECT_TRUE(copy(dst, 10, 0, 5, 5, src, 0, 0, Rule::Copy).empty());
}

TEST(Copy, RulesOnBlackAndWhite) {
    // AND with white keeps the destination; OR with black keeps it; the rest follow.
    const Pixel colours[] = {kBlack, kWhite, rgb(128, 128, 0), rgb(255, 0, 0), rgb(255, 255, 0), rgb(128, 0, 0)};
    for (const Pixel c : colours) {
        Image dst(1, 1, c);
        copy(dst, 0, 0, 1, 1, Image(1, 1, kWhite), 0, 0, Rule::And);
        EXPECT_EQ(dst.at(0, 0), c);
        copy(dst, 0, 0, 1, 1, Image(1, 1, kBlack), 0, 0, Rule::Paint);
        EXPECT_EQ(dst.at(0, 0), c);
        copy(dst, 0, 0, 1, 1, Image(1, 1, kBlack), 0, 0, Rule::And);
        EXPECT_EQ(dst.at(0, 0), kBlack);
        copy(dst, 0, 0, 1, 1, Image(1, 1, c), 0, 0, Rule::Paint);
        EXPECT_EQ(dst.at(0, 0), c);
    }
}

TEST(Copy, OntoItselfReadsTheOriginal) {
    Image image = numbered(8, 1, 0x100);
    const Image before = image;
    copy(image, 1, 0, 7, 1, image, 0, 0, Rule::Copy);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(image.at(x, 0), before.at(x - 1, 0));
}

// Rows overlap as well as columns: a copy that walks rows in one order smears
// when the rectangle moves the other way, whatever each row's copy does.
TEST(Copy, OntoItselfOverlappingInTwoDimensionsReadsTheOriginalInEveryDirection) {
    for (const Rule rule : {Rule::Copy, Rule::And, Rule::Paint})
        for (int oy = -2; oy <= 2; oy += 2)
            for (int ox = -3; ox <= 3; ox += 3) {
                if (ox == 0 && oy == 0) continue;
                for (const bool clipped : {false, true}) {
                    Image image = numbered(12, 10, 0x2000);
                    const Image before = image;
                    // The whole image shifted, so part of it falls outside; or a block inside.
                    const CopyCase c = clipped ? CopyCase{ox, oy, 12, 10, 0, 0} : CopyCase{3 + ox, 3 + oy, 6, 5, 3, 3};
                    copy(image, c.dx, c.dy, c.w, c.h, image, c.sx, c.sy, rule);
                    EXPECT_EQ(image, reference(before, c.dx, c.dy, c.w, c.h, before, c.sx, c.sy, rule))
                        << "rule " << std::hex << unsigned(rule) << std::dec << " moved by (" << ox << ", " << oy
                        << ")" << (clipped ? " clipped" : "");
                }
            }
}

TEST(Copy, ViewsWriteThroughToTheirMemory) {
    Pixel memory[4 * 3] = {};
    Image view = Image::view(memory, 3, 3, 4);  // stride wider than the width
    copy(view, 0, 0, 3, 3, Image(3, 3, kWhite), 0, 0, Rule::Copy);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(memory[y * 4 + x], kWhite);
        EXPECT_EQ(memory[y * 4 + 3], 0u);  // the padding stays
    }
}

}  // namespace
}  // namespace cindrel
