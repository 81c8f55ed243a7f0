#include "core/saver/built_in_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cindrel {

namespace {

constexpr Pixel kGrid = rgb(230, 230, 230);
constexpr int kGridStep = 64;

}  // namespace

// Red follows x, green y and blue x + y: each is looked up in a table of its
// own, so a row is a few loads and ORs a pixel, with no division in it.
void drawBuiltInPicture(Image& into) { drawBuiltInPictureRows(into, 0, into.height()); }

void drawBuiltInPictureRows(Image& into, int top, int bottom) {
    const int width = into.width(), height = into.height();
    top = std::max(top, 0), bottom = std::min(bottom, height);
    if (width <= 0 || top >= bottom) return;
    const std::size_t columns = static_cast<std::size_t>(width), rows = static_cast<std::size_t>(height);
    std::vector<Pixel> red(columns), blue(columns + rows);
    for (int x = 0; x < width; ++x)
        red[std::size_t(x)] = rgb(std::uint8_t(40 + 160 * x / std::max(1, width - 1)), 0, 0);
    for (int s = 0; s < width + height - 1; ++s)
        blue[std::size_t(s)] = rgb(0, 0, std::uint8_t(200 - 120 * s / std::max(1, width + height - 2)));
    for (int y = top; y < bottom; ++y) {
        Pixel* row = into.row(y);
        if (y % kGridStep == 0) {
            std::fill(row, row + width, kGrid);
            continue;
        }
        const Pixel green = rgb(0, std::uint8_t(80 + 100 * y / std::max(1, height - 1)), 0);
        const Pixel* blueFrom = blue.data() + y;
        for (int x = 0; x < width; ++x) row[x] = red[std::size_t(x)] | green | blueFrom[x];
        for (int x = 0; x < width; x += kGridStep) row[x] = kGrid;
    }
    // A few white "windows" with a dark title bar.
    for (int i = 0; i < 3; ++i) {
        const int x0 = width * (1 + 3 * i) / 12, y0 = height * (1 + 2 * i) / 10;
        const int w = width / 4, h = height / 4;
        const int x1 = std::min(width, x0 + w), title = y0 + std::max(2, h / 10);
        for (int y = std::max(top, y0); y < std::min(bottom, y0 + h); ++y) {
            Pixel* row = into.row(y);
            std::fill(row + x0, row + x1, y < title ? rgb(40, 50, 70) : kWhite);
        }
    }
}

Image builtInPicture(int width, int height) {
    Image image(width, height);
    drawBuiltInPicture(image);
    return image;
}

}  // namespace cindrel
