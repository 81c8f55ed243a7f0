#include "icon_images.h"

#include <stdexcept>

#include "core/saver/sprites.h"

namespace cindrel::icon {

namespace {

constexpr int kBall = 20;

// The map row or column that icon pixel `i` shows, or -1 outside the ball.
int mapIndex(int i, int size) {
    if (size < kBall) return (2 * i + 1) * kBall / (2 * size);
    const int scale = size / kBall;
    const int from = i - (size - kBall * scale) / 2;
    return from >= 0 && from < kBall * scale ? from / scale : -1;
}

}  // namespace

IconImage drawIcon(int size) {
    if (size <= 0) throw std::invalid_argument("an icon needs a size above 0");
    const int mapSize = int(kBallMap.size());
    if (mapSize != kBall || int(kMaskMap.size()) != kBall) throw std::logic_error("the ball's maps are not 20 x 20");
    IconImage icon{size, std::vector<std::uint32_t>(std::size_t(size) * std::size_t(size), 0)};
    for (int y = 0; y < size; ++y) {
        const int my = mapIndex(y, size);
        if (my < 0) continue;
        for (int x = 0; x < size; ++x) {
            const int mx = mapIndex(x, size);
            if (mx < 0 || maskColour(kMaskMap[std::size_t(my)][std::size_t(mx)]) != kBlack) continue;
            // The core's pixels carry 0xFF in their top byte: opaque as they are.
            icon.pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
                ballColour(kBallMap[std::size_t(my)][std::size_t(mx)]);
        }
    }
    return icon;
}

}  // namespace cindrel::icon
