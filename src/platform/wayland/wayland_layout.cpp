#include "wayland_layout.h"

#include <algorithm>
#include <cmath>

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

DesktopLayout layOut(std::span<const OutputPlace> outputs) {
    DesktopLayout layout;
    if (outputs.empty()) return layout;
    std::vector<AxisMap::Span> across, down;
    // The scale as the output's own pixels over its layout size: a fractional
    // scale (1.5) is its true ratio, not the whole number the output reports.
    const auto ratio = [](int device, int logical, int scale) {
        return logical > 0 ? double(device) / logical : double(std::max(scale, 1));
    };
    for (const OutputPlace& o : outputs) {
        across.push_back({o.x, std::max(o.logicalWidth, 1), ratio(o.deviceWidth, o.logicalWidth, o.scale)});
        down.push_back({o.y, std::max(o.logicalHeight, 1), ratio(o.deviceHeight, o.logicalHeight, o.scale)});
    }
    const AxisMap mapX(across), mapY(down);
    for (const OutputPlace& o : outputs) {
        const Rect r{mapX.device(o.x), mapY.device(o.y), o.deviceWidth, o.deviceHeight};
        layout.outputs.push_back(r);
        layout.width = std::max(layout.width, r.x + r.width);
        layout.height = std::max(layout.height, r.y + r.height);
    }
    return layout;
}

}  // namespace cindrel::wayland
