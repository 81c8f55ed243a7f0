#pragma once
// The desktop snapshot from the compositor's screencopy.
//
// Implements:
// - one capture per output, all asked for at once, without the cursor;
// - each straight into the back image's own shared memory, at the output's
//   place in the desktop, when the output is not turned and the compositor's
//   row stride is the back image's (one output, or outputs stacked one above
//   the other); otherwise into a scratch buffer of the compositor's stride;
// - the buffer comes in the output's mode size and orientation, rows bottom
//   first when the compositor marks it y-inverted: it is turned by the
//   output's transform into its place (output_geometry.h's placeCapture);
// - an output whose capture fails stays black, with one line on stderr.
#include <span>

#include "platform/image.h"

struct zwlr_screencopy_manager_v1;

namespace cindrel::wayland {

class Connection;
class ShmMemory;
struct Output;

// `back` views `memory`; `places` are the outputs' rectangles in it.
void captureOutputs(Connection& connection, std::span<Output* const> outputs, std::span<const Rect> places,
                    ShmMemory& memory, Image& back);

}  // namespace cindrel::wayland
