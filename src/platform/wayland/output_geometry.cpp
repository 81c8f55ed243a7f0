#include "output_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cindrel::wayland {

namespace {

// One axis: layout coordinate to device pixels, piece by piece.
class AxisMap {
public:
    struct Span {
        int start, length;
        double scale;  // device pixels per layout unit
    };

    explicit AxisMap(const std::vector<Span>& spans) {
        for (const Span& s : spans) {
            edges_.push_back(s.start);
            edges_.push_back(s.start + s.length);
        }
        std::sort(edges_.begin(), edges_.end());
        edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
        device_.assign(edges_.size(), 0.0);
        for (std::size_t i = 1; i < edges_.size(); ++i) {
            double scale = 1;
            for (const Span& s : spans)
                if (s.start <= edges_[i - 1] && s.start + s.length >= edges_[i]) scale = std::max(scale, s.scale);
            device_[i] = device_[i - 1] + (edges_[i] - edges_[i - 1]) * scale;
        }
    }

    // Every span's start is an edge, so the lookup is exact.
    int device(int coordinate) const {
        const auto at = std::lower_bound(edges_.begin(), edges_.end(), coordinate);
        return int(std::lround(device_[std::size_t(at - edges_.begin())]));
    }

private:
    std::vector<int> edges_;
    std::vector<double> device_;
};

}  // namespace

Transform transformFrom(int value) {
    return value >= 0 && value <= 7 ? Transform(value) : Transform::Normal;
}

int OutputDescription::shownLogicalWidth() const {
    return logicalWidth > 0 ? logicalWidth : deviceWidth() / std::max(scale, 1);
}

int OutputDescription::shownLogicalHeight() const {
    return logicalHeight > 0 ? logicalHeight : deviceHeight() / std::max(scale, 1);
}

DesktopLayout layOut(std::span<const OutputDescription> outputs) {
    DesktopLayout layout;
    if (outputs.empty()) return layout;
    std::vector<AxisMap::Span> across, down;
    // The scale as the output's own pixels over its layout size: a fractional
    // scale (1.5) is its true ratio, not the whole number the output reports.
    const auto ratio = [](int device, int logical) { return logical > 0 ? double(device) / logical : 1.0; };
    for (const OutputDescription& o : outputs) {
        const int w = std::max(o.shownLogicalWidth(), 1), h = std::max(o.shownLogicalHeight(), 1);
        across.push_back({o.x, w, ratio(o.deviceWidth(), w)});
        down.push_back({o.y, h, ratio(o.deviceHeight(), h)});
    }
    const AxisMap mapX(across), mapY(down);
    for (const OutputDescription& o : outputs) {
        const Rect r{mapX.device(o.x), mapY.device(o.y), o.deviceWidth(), o.deviceHeight()};
        layout.outputs.push_back(r);
        layout.width = std::max(layout.width, r.x + r.width);
        layout.height = std::max(layout.height, r.y + r.height);
    }
    return layout;
}

int bufferScale(const OutputDescription& o) {
    const int scale = std::max(o.scale, 1);
    return o.shownLogicalWidth() * scale == o.deviceWidth() && o.shownLogicalHeight() * scale == o.deviceHeight()
               ? scale
               : 0;
}

// The picture of the output as shown is the mode's picture turned back: what
// the compositor turned counter-clockwise is turned clockwise here, and a
// mirror undoes itself.
Point modePoint(Transform t, int modeWidth, int modeHeight, int x, int y) {
    const int right = modeWidth - 1, bottom = modeHeight - 1;
    switch (t) {
        case Transform::Normal: return {x, y};
        case Transform::Turn90: return {y, bottom - x};
        case Transform::Turn180: return {right - x, bottom - y};
        case Transform::Turn270: return {right - y, x};
        case Transform::Flipped: return {right - x, y};
        case Transform::Flipped90: return {y, x};
        case Transform::Flipped180: return {x, bottom - y};
        case Transform::Flipped270: return {right - y, bottom - x};
    }
    return {x, y};
}

namespace {

// A capture made straight into its place: only its rows can be put right.
void turnInPlace(Image& back, const Rect& place, bool yInverted) {
    if (!yInverted) return;
    for (int y = 0; y < place.height / 2; ++y)
        std::swap_ranges(back.row(place.y + y) + place.x, back.row(place.y + y) + place.x + place.width,
                         back.row(place.y + place.height - 1 - y) + place.x);
}

}  // namespace

void placeCapture(Image& back, const Rect& place, const Image& captured, Transform t, bool yInverted) {
    const int modeWidth = captured.width(), modeHeight = captured.height();
    const bool fits = place == intersect(place, {0, 0, back.width(), back.height()}) &&
                      place.width == (quarterTurn(t) ? modeHeight : modeWidth) &&
                      place.height == (quarterTurn(t) ? modeWidth : modeHeight);
    if (!fits || place.empty()) return;
    if (captured.row(0) == back.row(place.y) + place.x) {
        if (t == Transform::Normal) turnInPlace(back, place, yInverted);
        return;
    }
    const auto modeRow = [&](int y) { return captured.row(yInverted ? modeHeight - 1 - y : y); };
    if (t == Transform::Normal) {
        for (int y = 0; y < place.height; ++y)
            std::memcpy(back.row(place.y + y) + place.x, modeRow(y), std::size_t(place.width) * sizeof(Pixel));
        return;
    }
    // modePoint is linear: one step right or down in the place is one fixed
    // step in the mode's picture.
    const Point origin = modePoint(t, modeWidth, modeHeight, 0, 0);
    const Point right = modePoint(t, modeWidth, modeHeight, 1, 0), down = modePoint(t, modeWidth, modeHeight, 0, 1);
    const Point across{right.x - origin.x, right.y - origin.y}, along{down.x - origin.x, down.y - origin.y};
    for (int y = 0; y < place.height; ++y) {
        Pixel* out = back.row(place.y + y) + place.x;
        Point p{origin.x + y * along.x, origin.y + y * along.y};
        for (int x = 0; x < place.width; ++x, p.x += across.x, p.y += across.y) out[x] = modeRow(p.y)[p.x];
    }
}

}  // namespace cindrel::wayland
