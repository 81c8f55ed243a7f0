#pragma once
// cindrel-render's animations: animated WebP, lossless or lossy, one frame for
// every frame kept, each shown for its steps at the saver's rate.
#include <memory>

#include "frame_output.h"

namespace cindrel::render {

// Frames of width x height (as framePicture makes them) into options.output.
std::unique_ptr<FrameOutput> webpAnimation(const RenderOptions& options, int width, int height);

}  // namespace cindrel::render
