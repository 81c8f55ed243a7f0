#include "frame_output.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <webp/encode.h>
#include <webp/mux.h>

namespace cindrel::render {

namespace fs = std::filesystem;

namespace {

QImage view(const Image& frame) {
    // Image's pixels are QImage::Format_RGB32's words.
    return QImage(reinterpret_cast<const uchar*>(frame.row(0)), frame.width(), frame.height(),
                  qsizetype(frame.stride()) * 4, QImage::Format_RGB32);
}

void savePng(const QImage& picture, const std::string& path) {
    if (!picture.save(QString::fromStdString(path), "PNG"))
        throw RenderError("cannot write " + path);
}

// Fails early, before a long run, where writing would fail at the end.
void checkWritable(const std::string& path) {
    QFile file(QString::fromStdString(path));
    const bool existed = file.exists();
    if (!file.open(QIODevice::ReadWrite)) throw RenderError("cannot write " + path + ": " + file.errorString().toStdString());
    file.close();
    if (!existed) file.remove();
}

class LastFrame final : public FrameOutput {
public:
    explicit LastFrame(const RenderOptions& options) : options_(options) {}
    void add(const Image& frame, long long step) override {
        if (step == options_.steps) last_ = framePicture(frame, options_);
    }
    void finish() override { savePng(last_, options_.output); }

private:
    const RenderOptions& options_;
    QImage last_;
};

class Frames final : public FrameOutput {
public:
    explicit Frames(const RenderOptions& options) : options_(options) {}
    void add(const Image& frame, long long step) override {
        if (step % options_.every) return;
        char name[32];
        std::snprintf(name, sizeof name, "step-%06lld.png", step);
        savePng(framePicture(frame, options_), (fs::path(options_.output) / name).string());
    }
    void finish() override {}

private:
    const RenderOptions& options_;
};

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
class Animation final : public FrameOutput {
public:
    Animation(const RenderOptions& options, int width, int height) : options_(options), mux_(WebPMuxNew()) {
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
    ~Animation() override { WebPMuxDelete(mux_); }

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

Image readPicture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) throw RenderError("cannot read " + path + ": " + reader.errorString().toStdString());
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    Image image(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) image.set(x, y, 0xFF000000u | line[x]);
    }
    return image;
}

QImage framePicture(const Image& frame, const RenderOptions& options) {
    QImage picture = view(frame);
    if (options.crop) picture = picture.copy(options.crop->x, options.crop->y, options.crop->width, options.crop->height);
    else picture = picture.copy();
    if (options.scale != 1) {
        const QSize size(std::max(1, int(std::lround(picture.width() * options.scale))),
                         std::max(1, int(std::lround(picture.height() * options.scale))));
        picture = picture.scaled(size, Qt::IgnoreAspectRatio,
                                 options.scale < 1 ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    return picture;
}

std::unique_ptr<FrameOutput> openOutput(const RenderOptions& options, int screenWidth, int screenHeight) {
    if (const auto& c = options.crop; c && (c->x + c->width > screenWidth || c->y + c->height > screenHeight))
        throw RenderError("the crop " + std::to_string(c->width) + "x" + std::to_string(c->height) + "+" +
                          std::to_string(c->x) + "+" + std::to_string(c->y) + " is not inside the " +
                          std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + " screen");
    int width = options.crop ? options.crop->width : screenWidth;
    int height = options.crop ? options.crop->height : screenHeight;
    if (options.scale != 1) {
        width = std::max(1, int(std::lround(width * options.scale)));
        height = std::max(1, int(std::lround(height * options.scale)));
    }
    switch (options.kind) {
        case OutputKind::LastFrame:
            checkWritable(options.output);
            return std::make_unique<LastFrame>(options);
        case OutputKind::Frames: {
            std::error_code error;
            fs::create_directories(options.output, error);
            if (error) throw RenderError("cannot make the folder " + options.output + ": " + error.message());
            checkWritable((fs::path(options.output) / "step-000000.png").string());
            return std::make_unique<Frames>(options);
        }
        case OutputKind::Animation:
            if (width > 16383 || height > 16383) throw RenderError("a WebP animation is at most 16383 pixels a side");
            checkWritable(options.output);
            return std::make_unique<Animation>(options, width, height);
    }
    return nullptr;
}

}  // namespace cindrel::render
