/*
 * Resamples pictures by area averaging, in one pass along the rows and one down the columns. The
 * shares of the source pixels are worked out once per axis and then applied to each row and
 * column. Fitting a picture picks a centred rectangle of the right proportions and scales straight
 * into the target's own memory through a view.
 */
#include "core/saver/picture_scaling.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cindrel {

namespace {

// How much of each source pixel (from `first`, in order) one target pixel covers.
struct Span {
    int first = 0;
    std::vector<float> weights;  // summing to 1
};

// Works on one axis. Three source pixels onto two give a scale of 1.5: the first target pixel
// takes 2/3 of pixel 0 and 1/3 of pixel 1, the second 1/3 of pixel 1 and 2/3 of pixel 2.
std::vector<Span> spans(int source, int target) {
    std::vector<Span> result{std::size_t(target)};
    const double scale = double(source) / target;
    for (int t = 0; t < target; ++t) {
        const double begin = t * scale, end = std::max(begin + 1e-9, (t + 1) * scale);
        Span& span = result[std::size_t(t)];
        span.first = std::min(source - 1, int(begin));
        for (int s = span.first; s < source && s < end; ++s)
            span.weights.push_back(float((std::min(end, s + 1.0) - std::max(begin, double(s))) / (end - begin)));
    }
    return result;
}

}  // namespace

void scaleInto(const Image& source, Image& target) {
    const int sw = source.width(), sh = source.height(), tw = target.width(), th = target.height();
    // An empty side leaves the target untouched, and keeps spans from dividing by zero.
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
    const std::vector<Span> across = spans(sw, tw), down = spans(sh, th);
    // Rows first, into three channels of floats, then columns.
    std::vector<float> rows(std::size_t(tw) * std::size_t(sh) * 3);
    for (int y = 0; y < sh; ++y) {
        const Pixel* in = source.row(y);
        float* out = &rows[std::size_t(y) * std::size_t(tw) * 3];
        for (int x = 0; x < tw; ++x) {
            const Span& span = across[std::size_t(x)];
            float r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const Pixel p = in[span.first + int(k)];
                r += span.weights[k] * float((p >> 16) & 0xFF);
                g += span.weights[k] * float((p >> 8) & 0xFF);
                b += span.weights[k] * float(p & 0xFF);
            }
            out[3 * x] = r, out[3 * x + 1] = g, out[3 * x + 2] = b;
        }
    }
    // The cast truncates, so the added half rounds to nearest; the cap holds a sum pushed up by
    // float rounding within a byte.
    const auto channel = [](float v) { return std::uint8_t(std::min(255.0f, v + 0.5f)); };
    for (int y = 0; y < th; ++y) {
        const Span& span = down[std::size_t(y)];
        Pixel* out = target.row(y);
        for (int x = 0; x < tw; ++x) {
            float r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const float* in = &rows[(std::size_t(span.first) + k) * std::size_t(tw) * 3 + std::size_t(x) * 3];
                r += span.weights[k] * in[0], g += span.weights[k] * in[1], b += span.weights[k] * in[2];
            }
            out[x] = rgb(channel(r), channel(g), channel(b));
        }
    }
}

void fitInto(const Image& source, Image& target) {
    target.fill(kBlack);
    const int sw = source.width(), sh = source.height(), tw = target.width(), th = target.height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
    // The larger scale at which the whole picture fits, at least a pixel a side.
    int w = tw, h = th;
    // Compares the proportions by cross products, in long long so that large sides don't overflow.
    // A 1600 x 900 picture in 400 x 300 is the wider one: it keeps w = 400 and gets h = (360000 +
    // 800) / 1600 = 225.
    if ((long long)sw * th > (long long)sh * tw)
        h = std::max(1, int(((long long)sh * tw + sw / 2) / sw));
    else
        w = std::max(1, int(((long long)sw * th + sh / 2) / sh));
    const int left = (tw - w) / 2, top = (th - h) / 2;
    // The view needs the target's stride, not its own width, because its rows lie a whole target
    // row apart.
    Image inside = Image::view(target.row(top) + left, w, h, target.stride());
    if (w == sw && h == sh)
        copy(inside, 0, 0, w, h, source, 0, 0, Rule::Copy);
    else
        scaleInto(source, inside);
}

}  // namespace cindrel
