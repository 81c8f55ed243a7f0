// The run's picture decoder on files ImageMagick writes: PNG exactly, with
// transparency on black, JPEG within its loss, reduced where it is much
// larger than its place, told apart by content; damaged or foreign files are
// refused. The pictures are made in the folder the test runs in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "services/xscreensaver/picture_file.h"

namespace cindrel::xscreensaver {
namespace {

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int channelOff(Pixel a, Pixel b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

TEST(PictureFile, APngIsReadPixelForPixel) {
    // Six pixels of their own, written as a PPM and made a PNG.
    const unsigned char pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 200, 150, 100, 1, 2, 3};
    write("six.ppm", "P6\n3 2\n255\n" + std::string(reinterpret_cast<const char*>(pixels), sizeof pixels));
    run("convert six.ppm six.png");
    const auto picture = readPictureFile("six.png", 1920, 1080);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 3);
    ASSERT_EQ(picture->height(), 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(picture->at(i % 3, i / 3), rgb(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2])) << i;
}

TEST(PictureFile, TransparencyIsLaidOnBlack) {
    run("convert -size 4x4 xc:'rgba(255,255,255,0.5)' half.png");
    run("convert -size 4x4 xc:none clear.png");
    const auto half = readPictureFile("half.png", 4, 4), clear = readPictureFile("clear.png", 4, 4);
    ASSERT_TRUE(half && clear);
    // libpng lays it on in linear light: a grey between the two, not a mean of the codes.
    const Pixel grey = half->at(2, 2);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
    EXPECT_GT(grey & 0xFF, 100u);
    EXPECT_LT(grey & 0xFF, 220u);
    EXPECT_EQ(clear->at(2, 2), kBlack);
}

TEST(PictureFile, AJpegIsReadWithinItsLossAndTheContentNotTheNameDecides) {
    run("convert -size 64x48 xc:'#c03040' -quality 95 flat.jpg");
    run("cp flat.jpg named-as.png");
    const auto flat = readPictureFile("flat.jpg", 1920, 1080);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->width(), 64);
    EXPECT_EQ(flat->height(), 48);
    EXPECT_LE(channelOff(flat->at(30, 20), rgb(0xc0, 0x30, 0x40)), 4);
    const auto misnamed = readPictureFile("named-as.png", 1920, 1080);  // a JPEG called .png
    ASSERT_TRUE(misnamed);
    EXPECT_EQ(misnamed->width(), 64);
    run("convert -size 3x3 xc:gray -colorspace Gray gray.jpg");
    const auto gray = readPictureFile("gray.jpg", 3, 3);
    ASSERT_TRUE(gray);
    EXPECT_LE(channelOff(gray->at(1, 1), rgb(128, 128, 128)), 4);
}

TEST(PictureFile, ALargeJpegIsDecodedAtTheSmallestReductionThatStillCoversItsPlace) {
    run("convert -size 1600x1200 xc:'#208040' big.jpg");
    struct Case {
        int fitWidth, fitHeight, width, height;
    };
    for (const Case c : {Case{1920, 1080, 1600, 1200}, Case{800, 600, 800, 600}, Case{300, 200, 400, 300},
                         Case{100, 100, 200, 150}, Case{1, 1, 200, 150}}) {
        const auto picture = readPictureFile("big.jpg", c.fitWidth, c.fitHeight);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), c.width) << c.fitWidth << "x" << c.fitHeight;
        EXPECT_EQ(picture->height(), c.height) << c.fitWidth << "x" << c.fitHeight;
    }
}

TEST(PictureFile, WhatIsNotAWholePictureIsRefused) {
    write("notes.png", "not a picture at all\n");
    write("short.png", "\x89PNG");
    run("convert -size 40x30 xc:blue whole.png && head -c 60 whole.png >cut.png");
    // Cut after its image data, before IEND: libpng alone would show it.
    run("size=$(stat -c %s whole.png) && head -c $((size - 12)) whole.png >no-end.png");
    run("printf '\\377\\330\\377\\340 garbage, not a JPEG header' >broken.jpg");
    // A JPEG cut short: libjpeg would fill the rest with grey and warn.
    run("convert -size 400x300 plasma:fractal -quality 90 full.jpg && head -c $(( $(stat -c %s full.jpg) / 2 )) full.jpg >half.jpg");
    run("convert -size 8x8 xc:blue blue.gif");
    run("mkfifo fifo.png 2>/dev/null || true");
    for (const char* name : {"notes.png", "short.png", "cut.png", "no-end.png", "broken.jpg", "half.jpg", "blue.gif",
                             "missing.png", ".", "fifo.png", "/dev/zero"})
        EXPECT_FALSE(readPictureFile(name, 40, 30)) << name;
    EXPECT_TRUE(readPictureFile("whole.png", 40, 30));
    EXPECT_TRUE(readPictureFile("full.jpg", 40, 30));
}

// A CMYK JPEG, as print workflows write them: ImageMagick stores it as YCCK
// with Adobe's marker (inverted inks), which libjpeg turns into CMYK and the
// decoder into RGB, in its colours.
TEST(PictureFile, ACmykJpegIsShownInItsColours) {
    run("convert -size 20x10 xc:'#c03020' -colorspace CMYK -quality 100 cmyk.jpg");
    const auto picture = readPictureFile("cmyk.jpg", 20, 10);
    ASSERT_TRUE(picture);
    EXPECT_LE(channelOff(picture->at(10, 5), rgb(0xc0, 0x30, 0x20)), 12) << std::hex << picture->at(10, 5);
}

}  // namespace
}  // namespace cindrel::xscreensaver
