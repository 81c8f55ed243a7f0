#include "webp_animation.h"

#include <cmath>
#include <cstring>

#include <QFile>

#include <webp/encode.h>
#include <webp/mux.h>

namespace cindrel::render {

namespace {

// The smallest rectangle holding every pixel where two pictures of one size
// differ, with its left and top even, as a WebP frame's offsets must be. Rows
// are compared whole first, so a frame that changed only around the ball
// costs one pass over memory in the order it lies.
QRect changedRect(const QImage& before, const QImage& after) {
    const int width = after.width(), height = after.height();
    const auto sameRow = [&](int y) {
        return std::memcmp(before.constScanLine(y), after.constScanLine(y), std::size_t(width) * 4) == 0;
    };
    int top = 0, bottom = height - 1;
    while (top < height && sameRow(top)) ++top;
    if (top == height) return {};
    while (sameRow(bottom)) --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        int x = 0;
        while (x < left && a[x] == b[x]) ++x;
        left = std::min(left, x);
        x = width - 1;
        while (x > right && a[x] == b[x]) --x;
        right = std::max(right, x);
    }
    left &= ~1;
    top &= ~1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Assembled with libwebp's muxer from frames encoded here: each frame after
// the first is only the rectangle that changed, drawn over the one before (no
// blending, no disposal). libwebp's own animation encoder finds that
// rectangle too, but column by column, which at 1920 x 1080 costs more than
// the run itself.
class WebpAnimation final : public FrameOutput {
public:
    WebpAnimation(const RenderOptions& options, int width, int height) : options_(options), mux_(WebPMuxNew()) {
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
    }
    ~WebpAnimation() override { WebPMuxDelete(mux_); }

    void add(const Image& frame, long long step) override {
        if (step % options_.every) return;
        QImage picture = framePicture(frame, options_).convertToFormat(QImage::Format_ARGB32);
        QRect rect = previous_.isNull() ? picture.rect() : changedRect(previous_, picture);
        // A frame like the one before is still a frame of its own: the
        // smallest one, so that the animation holds every frame asked for.
        if (rect.isEmpty()) rect = QRect(0, 0, std::min(2, picture.width()), std::min(2, picture.height()));
        push(picture.copy(rect), rect.topLeft());
        previous_ = std::move(picture);
    }

    void finish() override {
        WebPData data;
        WebPDataInit(&data);
        if (WebPMuxAssemble(mux_, &data) != WEBP_MUX_OK) throw RenderError("cannot assemble the animation");
        QFile file(QString::fromStdString(options_.output));
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             file.write(reinterpret_cast<const char*>(data.bytes), qint64(data.size)) == qint64(data.size);
        WebPDataClear(&data);
        if (!written) throw RenderError("cannot write " + options_.output);
    }

private:
    void push(QImage part, QPoint at) {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) throw RenderError("cannot start the WebP encoder");
        picture.use_argb = 1;
        picture.width = part.width();
        picture.height = part.height();
        picture.argb = reinterpret_cast<uint32_t*>(part.bits());
        picture.argb_stride = int(part.bytesPerLine() / 4);
        WebPMemoryWriter writer;
        WebPMemoryWriterInit(&writer);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &writer;
        const bool encoded = WebPEncode(&config_, &picture);
        WebPPictureFree(&picture);
        WebPMuxFrameInfo info{};
        info.bitstream = {writer.mem, writer.size};
        info.x_offset = at.x();
        info.y_offset = at.y();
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
    WebPMux* mux_;
    WebPConfig config_{};
    QImage previous_;
    long long frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameOutput> webpAnimation(const RenderOptions& options, int width, int height) {
    return std::make_unique<WebpAnimation>(options, width, height);
}

}  // namespace cindrel::render
