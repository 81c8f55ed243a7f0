#include "webp_animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include <webp/encode.h>
#include <webp/mux.h>

namespace cindrel::render {

namespace {

// The pixels of one frame as written: rows of 0xAARRGGBB words.
struct PictureView {
    const Pixel* origin = nullptr;
    std::ptrdiff_t stride = 0;  // in pixels
    int width = 0, height = 0;
    const Pixel* row(int y) const { return origin + stride * y; }
};

// Written frames are opaque, whatever an image's unused top byte holds.
constexpr Pixel kOpaque = 0xFF000000u;

// Assembled with libwebp's muxer from frames encoded here: each frame after
// the first is only the smallest rectangle holding every pixel that changed,
// with its left and top even as a WebP frame's offsets must be, drawn over the
// one before (no blending, no disposal). Unscaled, only the rectangles the
// saver presented are looked at (about the ball's two 20 x 20 squares), not the
// whole frame, and nothing is converted; scaled, the scaled frame is compared whole. libwebp's own animation
// encoder finds the rectangle too, but column by column over the whole frame.
class WebpAnimation final : public FrameOutput {
public:
    WebpAnimation(const RenderOptions& options, int width, int height)
        : options_(options), width_(width), height_(height), mux_(WebPMuxNew()) {
        if (!mux_ || !WebPConfigInit(&config_)) throw RenderError("cannot start the WebP encoder");
        config_.lossless = options.quality == 100;
        config_.quality = options.quality == 100 ? 50.0f : float(options.quality);
        config_.method = 4;
        // Lossless frames keep every pixel as it is, also under the alpha.
        config_.exact = 1;
        WebPMuxAnimParams params{0xFF000000u, 0};  // loops for ever
        if (WebPMuxSetCanvasSize(mux_, width, height) != WEBP_MUX_OK ||
            WebPMuxSetAnimationParams(mux_, &params) != WEBP_MUX_OK)
            throw RenderError("cannot start the WebP animation");
        if (options.crop) region_ = {options.crop->x, options.crop->y, options.crop->width, options.crop->height};
    }
    ~WebpAnimation() override { WebPMuxDelete(mux_); }

    void add(const Image& frame, std::span<const Rect> changed, long long step) override {
        const bool scaled = options_.scale != 1;
        if (!scaled) {
            if (region_.empty()) region_ = {0, 0, frame.width(), frame.height()};
            // Every step's changes count, also those of steps not kept.
            for (const Rect& r : changed) {
                const Rect inside = intersect(r, region_);
                if (!inside.empty()) dirty_.push_back({inside.x - region_.x, inside.y - region_.y, inside.width, inside.height});
            }
            if (dirty_.size() > 64) dirty_ = {std::accumulate(dirty_.begin(), dirty_.end(), Rect{}, unite)};
        }
        if (step % options_.every) return;
        QImage picture;
        PictureView now;
        if (scaled) {
            picture = framePicture(frame, options_).convertToFormat(QImage::Format_ARGB32);
            now = {reinterpret_cast<const Pixel*>(picture.constBits()), picture.bytesPerLine() / 4, picture.width(),
                   picture.height()};
            dirty_ = {{0, 0, now.width, now.height}};
        } else {
            now = {frame.row(region_.y) + region_.x, std::ptrdiff_t(frame.stride()), region_.width, region_.height};
        }
        Rect rect{0, 0, width_, height_};
        if (!previous_.empty()) {
            rect = {};
            for (const Rect& d : dirty_) rect = unite(rect, changedWithin(now, d));
            // A frame like the one before is still a frame of its own: the
            // smallest one, so that the animation holds every frame asked for.
            if (rect.empty()) rect = {0, 0, std::min(2, width_), std::min(2, height_)};
            rect.width += rect.x & 1;
            rect.height += rect.y & 1;
            rect.x &= ~1;
            rect.y &= ~1;
        } else {
            previous_.resize(std::size_t(width_) * std::size_t(height_));
        }
        dirty_.clear();
        // The part to encode, opaque and packed; the same pixels kept as the
        // frame before the next one.
        part_.resize(std::size_t(rect.width) * std::size_t(rect.height));
        for (int y = 0; y < rect.height; ++y) {
            const Pixel* from = now.row(rect.y + y) + rect.x;
            Pixel* kept = previous_.data() + std::size_t(rect.y + y) * std::size_t(width_) + std::size_t(rect.x);
            Pixel* packed = part_.data() + std::size_t(y) * std::size_t(rect.width);
            for (int x = 0; x < rect.width; ++x) kept[x] = packed[x] = from[x] | kOpaque;
        }
        push(rect);
    }

    void finish() override {
        WebPData data;
        WebPDataInit(&data);
        if (frames_ == 0)
            throw RenderError("no frame was kept: the run has fewer steps than --every " +
                              std::to_string(options_.every));
        if (WebPMuxAssemble(mux_, &data) != WEBP_MUX_OK) throw RenderError("cannot assemble the animation");
        try {
            writeFileWhole(options_.output, std::string_view(reinterpret_cast<const char*>(data.bytes), data.size));
        } catch (...) {
            WebPDataClear(&data);
            throw;
        }
        WebPDataClear(&data);
        written_ = frames_;
    }
    long long written() const override { return written_; }

private:
    // The smallest rectangle inside `area` holding every pixel of `now` that
    // differs from the frame before, row by row from both ends.
    Rect changedWithin(const PictureView& now, const Rect& area) const {
        int top = -1, bottom = -1, left = area.x + area.width, right = area.x - 1;
        for (int y = area.y; y < area.y + area.height; ++y) {
            const Pixel* a = now.row(y);
            const Pixel* b = previous_.data() + std::size_t(y) * std::size_t(width_);
            int x = area.x;
            while (x < area.x + area.width && (a[x] | kOpaque) == b[x]) ++x;
            if (x == area.x + area.width) continue;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, x);
            x = area.x + area.width - 1;
            while (x > right && (a[x] | kOpaque) == b[x]) --x;
            right = std::max(right, x);
        }
        if (top < 0) return {};
        return {left, top, right - left + 1, bottom - top + 1};
    }

    void push(const Rect& at) {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) throw RenderError("cannot start the WebP encoder");
        picture.use_argb = 1;
        picture.width = at.width;
        picture.height = at.height;
        picture.argb = part_.data();
        picture.argb_stride = at.width;
        WebPMemoryWriter writer;
        WebPMemoryWriterInit(&writer);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &writer;
        const bool encoded = WebPEncode(&config_, &picture);
        WebPPictureFree(&picture);
        WebPMuxFrameInfo info{};
        info.bitstream = {writer.mem, writer.size};
        info.x_offset = at.x;
        info.y_offset = at.y;
        info.duration = timestamp(frames_ + 1) - timestamp(frames_);
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = WEBP_MUX_NO_BLEND;
        const bool pushed = encoded && WebPMuxPushFrame(mux_, &info, 1) == WEBP_MUX_OK;
        WebPMemoryWriterClear(&writer);
        if (!pushed) throw RenderError("cannot encode frame " + std::to_string(frames_ + 1));
        ++frames_;
    }

    // When frame n starts, in milliseconds: rounded from the start, so that a
    // long animation does not drift from the saver's rate.
    int timestamp(long long n) const {
        return int(std::llround(double(n) * options_.every * 1000.0 / kStepsPerSecond));
    }

    const RenderOptions& options_;
    const int width_, height_;
    Rect region_;  // of the screen, unscaled: the crop or the whole screen
    WebPMux* mux_;
    WebPConfig config_{};
    std::vector<Pixel> previous_, part_;
    std::vector<Rect> dirty_;  // since the last kept frame, in the frame's coordinates
    long long frames_ = 0;
    long long written_ = 0;
};

}  // namespace

std::unique_ptr<FrameOutput> webpAnimation(const RenderOptions& options, int width, int height) {
    return std::make_unique<WebpAnimation>(options, width, height);
}

}  // namespace cindrel::render
