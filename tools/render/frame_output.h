#pragma once
// Where cindrel-render's frames go: the last one as a PNG, every kept one as
// numbered PNGs in a folder, or all kept ones as an animated WebP.
#include <memory>
#include <stdexcept>
#include <string>

#include <QImage>

#include "render_options.h"
#include "saver/image.h"

namespace cindrel::render {

// A fault of the input or the output, told the user in one line.
struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The input picture as the screen's desktop, or a RenderError.
Image readPicture(const std::string& path);

// The frame as written: cropped, then scaled (smoothly when made smaller,
// pixel for pixel when made larger, so the ball stays sharp).
QImage framePicture(const Image& frame, const RenderOptions& options);

class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    // The back image presented at `step`, counted from 1.
    virtual void add(const Image& frame, long long step) = 0;
    // After the last step: writes what is still to be written.
    virtual void finish() = 0;
};

// Checks that the output can be written before the run starts; a RenderError
// when not (a missing folder, no permission, a crop outside the screen).
std::unique_ptr<FrameOutput> openOutput(const RenderOptions& options, int screenWidth, int screenHeight);

}  // namespace cindrel::render
