#pragma once
// Where each output lies in the one desktop the core draws on.
//
// Implements:
// - the desktop: the bounding box of the outputs' layout, in device pixels,
//   its origin the layout's top-left corner;
// - mixed scales: along each axis the compositor's layout coordinates are
//   stretched by the largest scale of the outputs over each stretch, so outputs
//   that touch in the layout touch in device pixels too, and each keeps its
//   own size in device pixels (a scale-2 output of 960 x 540 takes 1920 x 1080);
//   an output's scale is its device size over its layout size, so a fractional
//   one (1280 x 720 shown by 1920 x 1080 pixels) counts as the 1.5 it is;
// - a stretch no output covers counts one device pixel per layout unit.
#include <span>
#include <vector>

#include "platform/image.h"

namespace cindrel::wayland {

struct OutputPlace {
    int x = 0, y = 0;                          // position in the compositor's layout
    int logicalWidth = 0, logicalHeight = 0;   // size in the layout
    int scale = 1;                             // the output's whole-number scale, when the layout size is unknown
    int deviceWidth = 0, deviceHeight = 0;     // the output's own pixels
};

struct DesktopLayout {
    int width = 0, height = 0;   // the desktop, in device pixels
    std::vector<Rect> outputs;   // each output's device rectangle in it, in order
};

DesktopLayout layOut(std::span<const OutputPlace> outputs);

}  // namespace cindrel::wayland
