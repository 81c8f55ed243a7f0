/*
 * Converts rows of pixels between an X server's TrueColor layout and the core's 32-bit words, red
 * in bits 16 to 23 and the top byte set. pixelFormat reads the layout from the connection setup
 * and gives none for a layout the conversions can't handle. The shifts in toWords and fromWords
 * rely on its checks, so a format filled in by other means must keep the same limits.
 */
#include "pixel_format.h"

#include <bit>

namespace cindrel::x11 {

namespace {

struct Channel {
    int shift, bits;
};

Channel channel(std::uint32_t mask) { return {std::countr_zero(mask), std::popcount(mask)}; }

// A colour of 1 to 8 bits as 8, its top bits repeated below it.
std::uint32_t widen(std::uint32_t value, int bits) {
    // With 5 bits, 22 (10110) becomes 176, then 176 | 176 >> 5 = 181; full scale 31 becomes 255,
    // not 248.
    std::uint32_t wide = value << (8 - bits);
    for (int filled = bits; filled < 8; filled += bits) wide |= wide >> bits;
    return wide & 0xFF;
}

bool usableMask(std::uint32_t mask, int depth) {
    // An empty mask would give a shift of 32, which is undefined on a 32-bit value.
    if (mask == 0) return false;
    const Channel c = channel(mask);
    const std::uint64_t depthBits = (std::uint64_t(1) << depth) - 1;
    // The bits must be one unbroken run: 0xF800 shifted by 11 is 31, which equals (1 << 5) - 1.
    return c.bits <= 8 && (mask >> c.shift) == (1u << c.bits) - 1 && (mask & ~depthBits) == 0;
}

}  // namespace

bool PixelFormat::sameAsWords() const {
    return depth == 24 && bitsPerPixel == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF &&
           msbFirst == (std::endian::native == std::endian::big);
}

std::size_t PixelFormat::rowBytes(int width) const {
    const std::size_t bits = std::size_t(width) * std::size_t(bitsPerPixel);
    const std::size_t pad = std::size_t(scanlinePad);
    // Rounds up to whole pad units: 3 pixels of 24 bits with a pad of 32 are 72 bits, so 96, or 12
    // bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

void PixelFormat::toWords(const std::uint8_t* from, Pixel* to, int count) const {
    const Channel r = channel(red), g = channel(green), b = channel(blue);
    const int bytes = bitsPerPixel / 8;
    for (int i = 0; i < count; ++i, from += bytes) {
        std::uint32_t value = 0;
        // Built byte by byte in the server's order, so the host's own byte order does not matter.
        for (int k = 0; k < bytes; ++k) value |= std::uint32_t(from[k]) << (8 * (msbFirst ? bytes - 1 - k : k));
        to[i] = 0xFF000000u | widen((value & red) >> r.shift, r.bits) << 16 |
                widen((value & green) >> g.shift, g.bits) << 8 | widen((value & blue) >> b.shift, b.bits);
    }
}

void PixelFormat::fromWords(const Pixel* from, std::uint8_t* to, int count) const {
    const Channel r = channel(red), g = channel(green), b = channel(blue);
    const int bytes = bitsPerPixel / 8;
    const std::uint32_t depthBits = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    // Depth bits outside the three masks are sent as ones, so a depth-32 pixel has its remaining
    // bits, such as alpha, set.
    const std::uint32_t rest = depthBits & ~(red | green | blue);
    for (int i = 0; i < count; ++i, to += bytes) {
        const Pixel word = from[i];
        // Keeps each colour's top bits, which undoes widen: 181 >> 3 is 22 again.
        const std::uint32_t value = rest | ((word >> 16 & 0xFF) >> (8 - r.bits)) << r.shift |
                                    ((word >> 8 & 0xFF) >> (8 - g.bits)) << g.shift |
                                    ((word & 0xFF) >> (8 - b.bits)) << b.shift;
        for (int k = 0; k < bytes; ++k) to[k] = std::uint8_t(value >> (8 * (msbFirst ? bytes - 1 - k : k)));
    }
}

std::optional<PixelFormat> pixelFormat(const xcb_setup_t* setup, int depth, xcb_visualid_t visual) {
    if (depth != 16 && depth != 24 && depth != 32) return std::nullopt;
    PixelFormat format;
    format.depth = depth;
    format.bitsPerPixel = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) {
            format.bitsPerPixel = f.data->bits_per_pixel;
            format.scanlinePad = f.data->scanline_pad;
        }
    const int bpp = format.bitsPerPixel;
    // A depth the server doesn't list leaves bitsPerPixel at 0 and fails here. The pad must be
    // whole bytes for rowBytes to be exact.
    if ((bpp != 16 && bpp != 24 && bpp != 32) || bpp < depth || format.scanlinePad % 8 != 0 ||
        format.scanlinePad == 0)
        return std::nullopt;
    format.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;

    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                const xcb_visualtype_t& t = *v.data;
                // A nonzero visual selects exactly that one; zero takes the first TrueColor visual
                // of the depth. If the selected visual fails the checks below, the search ends
                // without trying another.
                if (visual ? t.visual_id != visual
                           : d.data->depth != depth || t._class != XCB_VISUAL_CLASS_TRUE_COLOR)
                    continue;
                if (d.data->depth != depth || t._class != XCB_VISUAL_CLASS_TRUE_COLOR ||
                    !usableMask(t.red_mask, depth) || !usableMask(t.green_mask, depth) ||
                    !usableMask(t.blue_mask, depth) ||
                    (t.red_mask & t.green_mask) | (t.red_mask & t.blue_mask) | (t.green_mask & t.blue_mask))
                    return std::nullopt;
                format.red = t.red_mask;
                format.green = t.green_mask;
                format.blue = t.blue_mask;
                return format;
            }
    return std::nullopt;
}

}  // namespace cindrel::x11
