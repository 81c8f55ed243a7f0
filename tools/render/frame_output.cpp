/*
 * Reads the input picture into the saver's image type and turns the frames of a run into PNG
 * files. openOutput comes first: it checks the crop and the target, then picks a writer by the
 * output kind. The run then feeds add, and finish ends it. Both PNG writers get their pictures
 * from framePicture and hold the options by reference, so the options must outlive them.
 */
#include "frame_output.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <QFile>
#include <QImageReader>

#include "webp_animation.h"

namespace cindrel::render {

namespace fs = std::filesystem;

namespace {

// Wraps the frame's own memory without copying it, so the result is valid only while the frame
// lives unchanged. The stride counts pixels, hence the 4 bytes for each.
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
    // Asked before the open, which creates a missing file: only a file made by this check is
    // removed again. ReadWrite, unlike WriteOnly, does not empty an existing one.
    const bool existed = file.exists();
    if (!file.open(QIODevice::ReadWrite)) throw RenderError("cannot write " + path + ": " + file.errorString().toStdString());
    file.close();
    if (!existed) file.remove();
}

class LastFrame final : public FrameOutput {
public:
    explicit LastFrame(const RenderOptions& options) : options_(options) {}
    void add(const Image& frame, long long step) override {
        // Should the final step never arrive, last_ stays null and finish throws, as QImage does
        // not save a null picture.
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
        // With every at 3, steps 3, 6 and 9 are written; an every above the number of steps writes
        // none.
        if (step % options_.every) return;
        char name[32];
        std::snprintf(name, sizeof name, "step-%06lld.png", step);
        savePng(framePicture(frame, options_), (fs::path(options_.output) / name).string());
    }
    void finish() override {}

private:
    const RenderOptions& options_;
};

}  // namespace

Image readPicture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // Applies the orientation stored in the picture, such as a photo's EXIF tag.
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
    // view only borrows the frame, so both branches copy: LastFrame keeps the picture after add
    // has returned.
    QImage picture = view(frame);
    if (options.crop) picture = picture.copy(options.crop->x, options.crop->y, options.crop->width, options.crop->height);
    else picture = picture.copy();
    if (options.scale != 1) {
        // Rounding can give 0, which would leave no picture: 40 pixels at 0.01 round to 0 and
        // become 1.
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
    // Must round exactly as framePicture does, since webpAnimation is told this size before any
    // frame exists: a crop 101 wide at 0.5 gives 51 in both.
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
            // Steps count from 1, so no frame of the run is named step-000000.png and the probe
            // cannot clash with one.
            checkWritable((fs::path(options.output) / "step-000000.png").string());
            return std::make_unique<Frames>(options);
        }
        case OutputKind::Animation:
            if (width > 16383 || height > 16383) throw RenderError("a WebP animation is at most 16383 pixels a side");
            checkWritable(options.output);
            return webpAnimation(options, width, height);
    }
    return nullptr;
}

}  // namespace cindrel::render
