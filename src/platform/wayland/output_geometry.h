#pragma once
// The outputs' geometry, the one place it is worked out: where each output
// lies in the one desktop the core draws on, and how a picture of an output
// in its mode's own orientation turns into its place there. Plain C++, no
// Wayland header: tested alone.
//
// Implements:
// - an output's device size: its mode's, the sides swapped by a quarter turn;
// - the desktop: the bounding box of the outputs' layout, in device pixels,
//   its origin the layout's top-left corner (which may lie at negative layout
//   coordinates);
// - mixed scales: along each axis the compositor's layout coordinates are
//   stretched by the largest scale of the outputs over each stretch, so outputs
//   that touch in the layout touch in device pixels too, and each keeps its
//   own size in device pixels (a scale-2 output of 960 x 540 takes 1920 x 1080);
//   an output's scale is its device size over its layout size, so a fractional
//   one (1280 x 720 shown by 1920 x 1080 pixels) counts as the 1.5 it is;
// - a stretch no output covers (a gap) counts one device pixel per layout unit;
// - the eight transforms, numbered as wl_output numbers them: a picture taken
//   of an output (screencopy) comes in the mode's size and orientation, as the
//   output's pixels are scanned out; the compositor has turned the desktop by
//   the transform to get it, so placing it turns it back (modePoint);
// - a picture whose rows come bottom first (screencopy's y_invert) is read
//   from its last row up.
#include <span>
#include <vector>

#include "platform/image.h"

namespace cindrel::wayland {

// wl_output.transform's values: counter-clockwise turns, the flipped ones
// mirrored about the vertical axis before the turn.
enum class Transform : int {
    Normal = 0,
    Turn90 = 1,
    Turn180 = 2,
    Turn270 = 3,
    Flipped = 4,
    Flipped90 = 5,
    Flipped180 = 6,
    Flipped270 = 7,
};

// An output's protocol value as a Transform; anything unknown is Normal.
Transform transformFrom(int value);
// Whether it swaps the mode's sides.
constexpr bool quarterTurn(Transform t) { return int(t) % 2 == 1; }

struct OutputDescription {
    int x = 0, y = 0;                         // position in the compositor's layout
    int logicalWidth = 0, logicalHeight = 0;  // size in the layout, as shown; 0: unknown
    int scale = 1;                            // the whole-number scale it reports
    int modeWidth = 0, modeHeight = 0;        // the mode, as scanned out
    Transform transform = Transform::Normal;

    int deviceWidth() const { return quarterTurn(transform) ? modeHeight : modeWidth; }
    int deviceHeight() const { return quarterTurn(transform) ? modeWidth : modeHeight; }
    // The layout size, or, when the compositor gave none, the device size over the scale.
    int shownLogicalWidth() const;
    int shownLogicalHeight() const;
};

struct DesktopLayout {
    int width = 0, height = 0;   // the desktop, in device pixels
    std::vector<Rect> outputs;   // each output's device rectangle in it, in order
};

DesktopLayout layOut(std::span<const OutputDescription> outputs);

// The buffer scale a surface on the output takes to show device pixels: its
// whole-number scale when that maps its layout size onto its device size
// exactly; 0 for a fractional scale, whose buffer a viewport shows at the
// layout size.
int bufferScale(const OutputDescription& output);

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Where the pixel at (x, y) of the output as shown lies in a picture of it
// in its mode's orientation (modeWidth x modeHeight).
Point modePoint(Transform t, int modeWidth, int modeHeight, int x, int y);

// `captured` (the mode's size and orientation, rows bottom first when
// `yInverted`) into `back` at `place` (its device rectangle there), turned
// the right way round. `captured` may view `back` itself at `place` only for
// the Normal transform (a capture made straight into the back image).
void placeCapture(Image& back, const Rect& place, const Image& captured, Transform t, bool yInverted);

}  // namespace cindrel::wayland
