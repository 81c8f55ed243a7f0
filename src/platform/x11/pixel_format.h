#pragma once
// How an X drawable's pixels lie in an image's bytes (ZPixmap), and the one
// place that turns its rows into the back image's words and back.
//
// Implements:
// - the formats the presenter draws on: TrueColor of depth 16, 24 or 32, at
//   16, 24 or 32 bits per pixel, in either image byte order, each colour a run
//   of at most 8 bits of the mask the visual gives (565 at depth 16);
// - toWords: each colour widened to 8 bits by repeating its top bits (white
//   stays 0xFFFFFF), alpha 0xFF, as the core's colours are;
// - fromWords: each colour cut to its width; the depth's bits outside the
//   colours (a depth-32 visual's alpha) all set, so the pixels are opaque.
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/image.h"

namespace cindrel::x11 {

// What the presenter can draw on, for the lines that say where it cannot.
inline constexpr char kDrawableVisuals[] = "TrueColor of depth 16, 24 or 32";

struct PixelFormat {
    int depth = 24;
    int bitsPerPixel = 32;
    int scanlinePad = 32;
    std::uint32_t red = 0xFF0000, green = 0xFF00, blue = 0xFF;
    bool msbFirst = false;

    // Whether rows of this format are the back image's words as they are
    // (depth 24, 8-bit colours at 16, 8, 0, 32 bits a pixel, the host's order).
    bool sameAsWords() const;
    // The bytes of a row of `width` pixels, scanline pad included.
    std::size_t rowBytes(int width) const;
    void toWords(const std::uint8_t* from, Pixel* to, int count) const;
    void fromWords(const Pixel* from, std::uint8_t* to, int count) const;
};

// The format of pixels of `depth` on this server: `visual`'s colours, or for
// a pixmap (visual 0) those of the first TrueColor visual of that depth;
// nothing where the presenter cannot draw.
std::optional<PixelFormat> pixelFormat(const xcb_setup_t* setup, int depth, xcb_visualid_t visual);

}  // namespace cindrel::x11
