/*
 * Reads the desktop picture in and writes a run's frames out, turning faults into a RenderError.
 * openOutput comes before the run: it tests the crop, the sizes and the destination, then returns
 * the sink for the chosen kind. Frames then go to add, where the PNG sinks pass those they keep
 * through framePicture, and finish follows the last step. The sinks here hold a reference to the
 * options, which must outlive them.
 */
#include "frame_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include "services/posix/bounded_file.h"
#include "services/posix/whole_file.h"
#include "services/xscreensaver/picture_file.h"
#include "webp_animation.h"

namespace cindrel::render {

namespace fs = std::filesystem;

namespace {

// Borrows the frame's pixels without a copy, so the result must not outlive the frame. The stride
// counts pixels, hence the times 4 for bytes.
QImage view(const Image& frame) {
    // Image's pixels are QImage::Format_RGB32's words.
    return QImage(reinterpret_cast<const uchar*>(frame.row(0)), frame.width(), frame.height(),
                  qsizetype(frame.stride()) * 4, QImage::Format_RGB32);
}

void writePng(const QImage& picture, const std::string& path) {
    // Encoding goes to memory first, so a picture that cannot be encoded never touches the file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) throw RenderError("cannot encode " + quotedArgument(path));
    writeFileWhole(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// Fails early, before a long run, where writing would fail at the end.
void checkWritable(const std::string& path) {
    if (const int error = posix::canCreateBeside(path))
        throw RenderError("cannot write " + quotedArgument(path) + ": " + std::strerror(error));
}


// Qt's image readers tell of damage (a JPEG cut short, a bad PNG block) as
// warnings and return what they could decode; while one reads, its warnings
// are caught here instead of printed.
class ReaderWarnings {
public:
    // libpng's default error handler (Qt sets only a warning handler) writes
    // its own line to standard error, beside the one line the tool says: the
    // descriptor points at /dev/null while a picture is decoded.
    ReaderWarnings()
        : previous_(qInstallMessageHandler(&ReaderWarnings::catchMessage)), stderr_(::dup(STDERR_FILENO)) {
        // The message is static and outlives the guard, so one left by an earlier picture is
        // cleared here.
        first() = QString();
        if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    // Also runs when readPicture throws inside the guard's scope, so the handler and standard
    // error are back before the error is reported.
    ~ReaderWarnings() {
        qInstallMessageHandler(previous_);
        if (stderr_ >= 0) {
            ::dup2(stderr_, STDERR_FILENO);
            ::close(stderr_);
        }
    }
    ReaderWarnings(const ReaderWarnings&) = delete;
    ReaderWarnings& operator=(const ReaderWarnings&) = delete;
    // The first warning that says the picture is damaged; libpng's own warnings
    // are about harmless blocks (a colour profile) and do not count.
    static QString& first() {
        // Static because Qt takes a plain function as handler, with no object passed to it; two
        // guards at once would share this one message.
        static QString message;
        return message;
    }

private:
    static void catchMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtDebugMsg || type == QtInfoMsg || message.startsWith(QStringLiteral("libpng warning"))) return;
        if (first().isEmpty()) first() = message;
    }
    QtMessageHandler previous_;
    int stderr_;
};

class LastFrame final : public FrameOutput {
public:
    explicit LastFrame(const RenderOptions& options) : options_(options) {}
    void add(const Image& frame, std::span<const Rect>, long long step) override {
        // Earlier frames are skipped without a copy; the picture kept here is written by finish.
        if (step == options_.steps) last_ = framePicture(frame, options_);
    }
    void finish() override {
        writePng(last_, options_.output);
        written_ = 1;
    }
    long long written() const override { return written_; }

private:
    const RenderOptions& options_;
    QImage last_;
    long long written_ = 0;
};

class Frames final : public FrameOutput {
public:
    explicit Frames(const RenderOptions& options) : options_(options) {}
    void add(const Image& frame, std::span<const Rect>, long long step) override {
        // Steps count from 1, so with every at 10 the first frame kept is step 10, then 20; step 1
        // is not.
        if (step % options_.every) return;
        char name[32];
        // Six digits are a minimum: step 42 gives step-000042.png and step 1000000 gives
        // step-1000000.png. Even a 19-digit step needs 29 bytes with the final null, so the buffer
        // holds it.
        std::snprintf(name, sizeof name, "step-%06lld.png", step);
        writePng(framePicture(frame, options_), (fs::path(options_.output) / name).string());
        // Counted after the write, since main reports this number when a later frame fails.
        ++written_;
    }
    void finish() override {}
    long long written() const override { return written_; }

private:
    const RenderOptions& options_;
    long long written_ = 0;
};

}  // namespace

void checkPictureSize(std::string_view what, long long width, long long height) {
    // A side of exactly 16384 passes. The sizes are long long so that a scaled side can be tested
    // before it is narrowed to int.
    if (width > kMaxSide || height > kMaxSide)
        throw RenderError(std::string(what) + " would be " + std::to_string(width) + "x" + std::to_string(height) +
                          ": pictures are at most " + std::to_string(kMaxSide) + " pixels a side");
}

void writeFileWhole(const std::string& path, std::string_view bytes) {
    if (const int error = posix::replaceWhole(path, bytes))
        throw RenderError("cannot write " + quotedArgument(path) + ": " + std::strerror(error));
}

Image readPicture(const std::string& path) {
    const auto cannot = [&](const QString& why) {
        return RenderError("cannot read " + quotedArgument(path) + ": " + why.toStdString());
    };
    // A device, a FIFO or a file larger than any picture the renderer takes
    // is refused before it is read.
    const posix::BoundedRead read = posix::readBounded(path, kMaxFrameBytes);
    if (!read.bytes) throw cannot(QString::fromStdString(read.why));
    // fromRawData shares the bytes instead of copying them, so read must stay alive as long as the
    // buffer and the reader.
    const QByteArray bytes = QByteArray::fromRawData(read.bytes->data(), qsizetype(read.bytes->size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Qt's own limit (256 MB) is below the renderer's: the size is checked here instead.
    reader.setAllocationLimit(int(kMaxFrameBytes >> 20));
    // The size is asked for before the pixels are decoded; a format that does not tell it gives an
    // invalid size and is left to the check after decoding.
    if (const QSize size = reader.size(); size.isValid()) checkPictureSize("the picture", size.width(), size.height());
    // Qt's PNG reader returns a picture from a file cut after its image data,
    // or with a damaged block, and says nothing.
    if (reader.format() == "png" && !xscreensaver::pngIsWhole(*read.bytes))
        throw cannot(QStringLiteral("the PNG file is cut short or damaged"));
    QImage picture;
    {
        const ReaderWarnings warnings;
        picture = reader.read();
        if (picture.isNull()) throw cannot(reader.errorString());
        if (!ReaderWarnings::first().isEmpty())
            throw cannot(QStringLiteral("the picture is damaged or cut short (") + ReaderWarnings::first() + ")");
    }
    checkPictureSize("the picture", picture.width(), picture.height());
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
    // Both branches make a deep copy, because the view only borrows the frame and LastFrame keeps
    // the picture until finish.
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
    long long width = options.crop ? options.crop->width : screenWidth;
    long long height = options.crop ? options.crop->height : screenHeight;
    if (options.scale != 1) {
        // The same rounding as in framePicture, so the size given to the animation is that of the
        // frames it gets: 101 pixels at 0.5 become 51 in both.
        width = std::max(1LL, std::llround(double(width) * options.scale));
        height = std::max(1LL, std::llround(double(height) * options.scale));
    }
    checkPictureSize("the frames written", width, height);
    // A 1920x1080 screen written whole and unscaled counts twice, 2073600 pixels each time, or
    // 16588800 bytes. The casts come before the products so that these are made in 64 bits.
    const std::uint64_t bytes = (std::uint64_t(screenWidth) * std::uint64_t(screenHeight) +
                                 std::uint64_t(width) * std::uint64_t(height)) * 4;
    if (bytes > kMaxFrameBytes)
        throw RenderError("the screen and a frame written (" + std::to_string(width) + "x" + std::to_string(height) +
                          ") would take " + std::to_string(bytes >> 20) + " MiB: at most " +
                          std::to_string(kMaxFrameBytes >> 20) + " MiB");
    switch (options.kind) {
        case OutputKind::LastFrame:
            checkWritable(options.output);
            return std::make_unique<LastFrame>(options);
        case OutputKind::Frames: {
            std::error_code error;
            // Made only after the size checks, so a refused size leaves no new folder. A folder
            // that exists already is no error.
            fs::create_directories(options.output, error);
            if (error)
                throw RenderError("cannot make the folder " + quotedArgument(options.output) + ": " + error.message());
            // No frame takes this name, as steps start at 1; it only stands for the names to come.
            checkWritable((fs::path(options.output) / "step-000000.png").string());
            return std::make_unique<Frames>(options);
        }
        case OutputKind::Animation:
            // One less than kMaxSide, so a side of 16384 passes the general check and is refused
            // here.
            if (width > 16383 || height > 16383) throw RenderError("a WebP animation is at most 16383 pixels a side");
            checkWritable(options.output);
            return webpAnimation(options, int(width), int(height));
    }
    return nullptr;
}

}  // namespace cindrel::render
