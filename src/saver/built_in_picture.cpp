/*
 * Computes a desktop-like picture from its size alone, so equal sizes give equal pixels: gradient
 * and grid first, windows painted over them.
 */
#include "saver/built_in_picture.h"

#include <algorithm>
#include <cstdint>

namespace cindrel {

Image builtInPicture(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by the last column's index makes red end at exactly 200; max avoids
            // dividing by zero at width 1.
            const int r = 40 + 160 * x / std::max(1, width - 1);
            const int g = 80 + 100 * y / std::max(1, height - 1);
            const int b = 200 - 120 * (x + y) / std::max(1, width + height - 2);
            const bool grid = x % 64 == 0 || y % 64 == 0;
            image.set(x, y, grid ? rgb(230, 230, 230) : rgb(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)));
        }
    // A few white "windows" with a dark title bar.
    for (int i = 0; i < 3; ++i) {
        // At 1200 x 1000 the corners are (100,100), (400,300) and (700,500), each window 300 x
        // 250, so none overlap.
        const int x0 = width * (1 + 3 * i) / 12, y0 = height * (1 + 2 * i) / 10;
        const int w = width / 4, h = height / 4;
        for (int y = y0; y < std::min(height, y0 + h); ++y)
            for (int x = x0; x < std::min(width, x0 + w); ++x)
                image.set(x, y, y < y0 + std::max(2, h / 10) ? rgb(40, 50, 70) : kWhite);
    }
    return image;
}

}  // namespace cindrel
