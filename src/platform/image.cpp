/*
 * Implements images that either own their pixels or view somebody else's, and the rectangle
 * arithmetic that clips copies between them. A rectangle's right and bottom edges, x + width and y
 * + height, lie just outside it. Pixel loops go row by row because a view's stride may exceed its
 * width. copy() clips through intersect(), combines the pixels and returns the destination area it
 * wrote, empty when nothing was left.
 */
#include "platform/image.h"

#include <algorithm>
#include <cstring>

namespace cindrel {

// An empty rectangle adds nothing, wherever it lies: an empty one at 0,0 joined with {10, 10, 5,
// 5} gives the latter, not a box stretched from the origin.
Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

Rect intersect(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that merely touch share no pixel: {0, 0, 10, 10} and {10, 0, 5, 5} give left =
    // right = 10, hence an empty result.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

Image::Image(int width, int height, Pixel fill)
    : owned_(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)), fill),
      data_(owned_.data()),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_(std::max(width, 0)) {}

// owned_ stays empty and nothing is copied, so the caller's pixels must outlive the view. The
// stride counts pixels, not bytes.
Image Image::view(Pixel* data, int width, int height, int stride) {
    Image image;
    image.data_ = data;
    image.width_ = width;
    image.height_ = height;
    image.stride_ = stride;
    return image;
}

// Copying a view yields an image that owns its pixels, packed with stride equal to width.
Image::Image(const Image& other)
    : owned_(std::size_t(other.width_) * std::size_t(other.height_)),
      data_(owned_.data()),
      width_(other.width_),
      height_(other.height_),
      stride_(other.width_) {
    for (int y = 0; y < height_; ++y) std::memcpy(row(y), other.row(y), sizeof(Pixel) * width_);
}

Image& Image::operator=(const Image& other) {
    // The copy is complete before this image changes, so a failed allocation leaves it intact.
    // Assigning to a view detaches it instead of writing into the pixels it showed.
    if (this != &other) *this = Image(other);
    return *this;
}

Image::Image(Image&& other) noexcept { *this = std::move(other); }

Image& Image::operator=(Image&& other) noexcept {
    if (this == &other) return *this;
    // Must be worked out before the vector is moved, which empties it. An owner then points at the
    // buffer it took over; a view keeps the outside pointer.
    const bool owns = other.data_ == other.owned_.data() && !other.owned_.empty();
    owned_ = std::move(other.owned_);
    data_ = owns ? owned_.data() : other.data_;
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    other.data_ = nullptr;
    other.width_ = other.height_ = other.stride_ = 0;
    return *this;
}

void Image::fill(Pixel p) {
    for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, p);
}

bool Image::operator==(const Image& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    for (int y = 0; y < height_; ++y)
        if (std::memcmp(row(y), other.row(y), sizeof(Pixel) * width_) != 0) return false;
    return true;
}

namespace {

// Does no clipping: d must already lie inside dst, and its counterpart at sx, sy inside src. op
// gets the destination pixel first.
template <typename Op>
void walk(Image& dst, const Image& src, const Rect& d, int sx, int sy, Op op) {
    for (int y = 0; y < d.height; ++y) {
        Pixel* out = dst.row(d.y + y) + d.x;
        const Pixel* in = src.row(sy + y) + sx;
        for (int x = 0; x < d.width; ++x) out[x] = op(out[x], in[x]);
    }
}

}  // namespace

Rect copy(Image& destination, int dx, int dy, int width, int height,
          const Image& source, int sx, int sy, Rule rule) {
    // Clip once, in destination coordinates, against both images.
    Rect d = intersect({dx, dy, width, height}, {0, 0, destination.width(), destination.height()});
    // The source's bounds shifted into destination coordinates: with dx = 10 and sx = 3, source
    // column 0 falls on column 7, so nothing left of 7 can be filled.
    d = intersect(d, {dx - sx, dy - sy, source.width(), source.height()});
    if (d.empty()) return {};
    // Whatever was clipped off the left or top is skipped in the source too: dx = -5 with sx = 0
    // gives d.x = 0 and sx = 5.
    sx += d.x - dx;
    sy += d.y - dy;

    // Copying an image onto itself reads from a snapshot so overlap cannot smear.
    Image snapshot;
    const Image* src = &source;
    if (&source == &destination) {
        snapshot = Image(d.width, d.height);
        // The target is a different image here, so this call takes the direct path and the
        // recursion ends after one level.
        copy(snapshot, 0, 0, d.width, d.height, source, sx, sy, Rule::Copy);
        src = &snapshot;
        // The snapshot holds just the clipped area, so reading starts at its corner.
        sx = sy = 0;
    }

    switch (rule) {
        case Rule::Copy:
            for (int y = 0; y < d.height; ++y)
                std::memmove(destination.row(d.y + y) + d.x, src->row(sy + y) + sx, sizeof(Pixel) * d.width);
            break;
        case Rule::And:
            walk(destination, *src, d, sx, sy, [](Pixel a, Pixel b) { return a & b; });
            break;
        case Rule::Paint:
            walk(destination, *src, d, sx, sy, [](Pixel a, Pixel b) { return a | b; });
            break;
    }
    return d;
}

}  // namespace cindrel
