#pragma once
// Pictures brought to the size they are shown at: a host's screenshot of the
// whole screen in a preview box, a picture of the user's on the screen.
#include "platform/image.h"

namespace cindrel {

// `source` scaled to `target`'s size: each target pixel the mean of the
// source area it covers, partly covered pixels in part, per channel (a
// picture made smaller keeps its lines instead of dropping them).
void scaleInto(const Image& source, Image& target);

// `source` whole in `target`, as large as it fits with its proportions kept,
// centred, the rest black.
void fitInto(const Image& source, Image& target);

}  // namespace cindrel
