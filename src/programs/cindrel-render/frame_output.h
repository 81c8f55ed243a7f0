#pragma once
// Where cindrel-render's frames go: the last one as a PNG, every kept one as
// numbered PNGs in a folder, or all kept ones as an animated WebP. Every file
// is written whole or not at all: to a new file beside it, renamed over the
// name only when complete and synced, so a failure leaves an earlier file of
// that name as it was.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QImage>

#include "render_options.h"
#include "platform/image.h"

namespace cindrel::render {

// A fault of the input or the output, told the user in one line.
struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest pictures taken or made: a side, and the screen and one written
// frame together (at 4 bytes a pixel). Checked before anything is decoded or run.
inline constexpr int kMaxSide = 16384;
inline constexpr std::uint64_t kMaxFrameBytes = std::uint64_t(1) << 30;

// A RenderError when a `what` ("the picture", "the test pattern") of that size is too large.
void checkPictureSize(std::string_view what, long long width, long long height);

// The input picture as the screen's desktop, or a RenderError, also for a
// picture cut short or damaged (which Qt's readers decode as far as they can).
Image readPicture(const std::string& path);

// The frame as written: cropped, then scaled (smoothly when made smaller,
// pixel for pixel when made larger, so the ball stays sharp).
QImage framePicture(const Image& frame, const RenderOptions& options);

// `bytes` as the whole of the file at `path`, or a RenderError naming it.
void writeFileWhole(const std::string& path, std::string_view bytes);

class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    // The back image presented at `step`, counted from 1; `changed` are the
    // rectangles of the screen that differ from the step before.
    virtual void add(const Image& frame, std::span<const Rect> changed, long long step) = 0;
    // After the last step: writes what is still to be written.
    virtual void finish() = 0;
    // The frames written whole so far: in files, or in the finished animation.
    virtual long long written() const = 0;
};

// Checks that the output can be written before the run starts; a RenderError
// when not (a missing folder, no permission, a crop outside the screen, a
// frame too large).
std::unique_ptr<FrameOutput> openOutput(const RenderOptions& options, int screenWidth, int screenHeight);

}  // namespace cindrel::render
