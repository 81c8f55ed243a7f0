#pragma once
// Off-screen 32-bit images and the rectangle copy every drawing operation uses.
#include <cstdint>
#include <vector>

namespace cindrel {

// Pixels are 0xFFRRGGBB: the top byte is always set, so AND and OR keep it and
// the same words can be shown by QImage::Format_RGB32 and a 32-bit DIB. (A
// snapshot straight from an X server may leave it as the server has it: a
// depth-24 window shows only the low three bytes.)
using Pixel = std::uint32_t;

constexpr Pixel rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
constexpr Pixel kBlack = rgb(0, 0, 0);
constexpr Pixel kWhite = rgb(255, 255, 255);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    long long area() const { return empty() ? 0 : (long long)width * height; }
    bool operator==(const Rect&) const = default;
};
// Smallest rectangle holding both; an empty side is ignored.
Rect unite(const Rect& a, const Rect& b);
Rect intersect(const Rect& a, const Rect& b);

// The raster rules of the copy, with their GDI codes.
enum class Rule : std::uint32_t {
    Copy = 0x00CC0020,   // SRCCOPY: destination = source
    And = 0x008800C6,    // SRCAND: destination = destination AND source
    Paint = 0x00EE0086,  // SRCPAINT: destination = destination OR source
};

// A width x height grid of pixels, either owning its storage or viewing memory
// that a backend owns (a DIB section, a QImage), rows `stride` pixels apart.
class Image {
public:
    Image() = default;
    Image(int width, int height, Pixel fill = kBlack);
    static Image view(Pixel* data, int width, int height, int stride);

    // Copying always makes an owning copy of the pixels, also of a view.
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    Pixel* row(int y) { return data_ + std::ptrdiff_t(y) * stride_; }
    const Pixel* row(int y) const { return data_ + std::ptrdiff_t(y) * stride_; }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel p) { row(y)[x] = p; }
    void fill(Pixel p);
    bool operator==(const Image& other) const;

private:
    std::vector<Pixel> owned_;
    Pixel* data_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
};

// Copies width x height pixels from source at (sx, sy) to destination at
// (dx, dy) with the given rule. Clipped to both images: nothing outside either
// is read or written, whatever the coordinates. Returns the rectangle of the
// destination that was written (empty when nothing was).
Rect copy(Image& destination, int dx, int dy, int width, int height,
          const Image& source, int sx, int sy, Rule rule);

}  // namespace cindrel
