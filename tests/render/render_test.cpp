// cindrel-render as a user runs it, against the memory backend's own run of
// the same seed, settings and picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <webp/demux.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/memory/memory_platform.h"
#include "core/settings/settings.h"
#include "core/startup/startup.h"

namespace cindrel {
namespace {

// A picture with a different colour at every pixel, so a frame shifted or
// mirrored anywhere differs.
Image picture(int width, int height) {
    Image image(width, height);
    // At 160 wide, red steps by more than one a column (0, 1, 3, 4 for x = 0 to 3) and green
    // likewise down 120 rows, so no two pixels match. Past 256 pixels a side, neighbours would
    // start to share those values.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, rgb(std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), std::uint8_t(96 + (x ^ y) % 64)));
    return image;
}

// Tests fill this by position, so {1, 0, 4} means sensy on, crazy off, speed 4. Reordering the
// fields would change the cases without a compile error.
struct Settings {
    int sensy = 1, crazy = 1, speed = 5;
};

// The memory backend's own run: every presented frame.
std::vector<Image> memoryFrames(const Image& desktop, std::uint64_t seed, long long steps, Settings s) {
    // Runs startup() inside the test process, so nothing passes through files or the tool.
    // frames[n - 1] is the picture after step n, which the step arithmetic in the tests below
    // builds on.
    memory::MemoryPlatform platform(desktop);
    platform.arguments = "/s";
    platform.seed = seed;
    platform.yieldLimit = steps;
    platform.recordFrames = true;
    platform.putSetting(keys::kSensy, std::to_string(s.sensy));
    platform.putSetting(keys::kCrazy, std::to_string(s.crazy));
    platform.putSetting(keys::kSpeed, std::to_string(s.speed));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failure the frames recorded so far still go back to the caller.
    EXPECT_EQ(startup(platform), 0);
    return platform.frames;
}

Image fromQImage(const QImage& q) {
    // PNGs may load in other pixel formats, so all are brought to 32-bit words first. A file that
    // did not load is a null QImage of 0 by 0, and the loops below then do nothing.
    const QImage rgb = q.convertToFormat(QImage::Format_RGB32);
    Image image(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) image.set(x, y, 0xFF000000u | rgb.pixel(x, y));
    return image;
}

// Takes the corner first and the size second, while --crop puts the size first: 50x40+10+20 is
// region(image, 10, 20, 50, 40).
Image region(const Image& image, int x, int y, int width, int height) {
    Image part(width, height);
    copy(part, 0, 0, width, height, image, x, y, Rule::Copy);
    return part;
}

// What one run of the tool left behind. The status means something only if the process ended by
// itself, which render() checks.
struct Result {
    int status;
    QString out, err;
};

// gtest builds a new fixture for each test, so files, stored settings and outputs never carry over
// from one test to the next. The folder goes away with the fixture.
class Render : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_TRUE(dir_.isValid());
        // The tool reads stored settings: give it a store of its own.
        QDir().mkpath(path("config"));
        // Several expectations rest on this size, such as 80x60 at half scale and the "160x120
        // screen" in an error line. PNG is lossless, so the tool starts from the same pixels as
        // memoryFrames(desktop_, ...).
        desktop_ = picture(160, 120);
        ASSERT_TRUE(toQImage(desktop_).save(path("desktop.png")));
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    static QImage toQImage(const Image& image) {
        // This QImage constructor only wraps the Image's memory; copy() gives the result pixels of
        // its own, so it may outlive the Image. The stride counts pixels, hence the 4 for bytes a
        // line.
        return QImage(reinterpret_cast<const uchar*>(image.row(0)), image.width(), image.height(),
                      qsizetype(image.stride()) * 4, QImage::Format_RGB32).copy();
    }

    // Runs the built tool without a shell, so arguments arrive exactly as listed, spaces included,
    // and waits for it to end.
    Result render(const QStringList& args) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without this the tool would read the settings of whoever runs the tests, and the frames
        // would depend on them.
        env.insert("XDG_CONFIG_HOME", path("config"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(CINDREL_RENDER), args);
        // A run past 60 seconds fails the test, and the QProcess destructor then kills the tool.
        EXPECT_TRUE(tool.waitForFinished(60000));
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }
    // Names both switches and the speed outright, so neither the store nor a default has a say in
    // the run.
    static QStringList settingsArgs(Settings s) {
        return {s.sensy ? "--sensy" : "--no-sensy", s.crazy ? "--crazy" : "--no-crazy", "--speed",
                QString::number(s.speed)};
    }

    QTemporaryDir dir_;
    Image desktop_;
};

TEST_F(Render, LastFrameIsTheMemoryBackendsLastFrame) {
    struct Case {
        std::uint64_t seed;
        long long steps;
        Settings settings;
    };
    // The largest seed is 2^64 - 1, which does not fit a signed 64-bit number, hence the unsigned
    // literal.
    const Case cases[] = {
        {1, 200, {1, 1, 9}},                 // both families
        {42, 150, {1, 0, 4}},                // SensyBall only
        {7, 150, {0, 1, 2}},                 // CrazyBall only
        {18446744073709551615ull, 1, {1, 1, 10}},  // one step, the largest seed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        QStringList args = {"--seed", QString::number(c.seed), "--steps", QString::number(c.steps), path("desktop.png"),
                            "-o", path("last.png")};
        args += settingsArgs(c.settings);
        const Result r = render(args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // The seed line comes even when the seed was given, and it comes first.
        EXPECT_TRUE(r.out.startsWith("seed " + QString::number(c.seed) + "\n")) << r.out.toStdString();
        const std::vector<Image> frames = memoryFrames(desktop_, c.seed, c.steps, c.settings);
        // Must hold before back() is called, and confirms one recorded frame for each step.
        ASSERT_EQ(frames.size(), std::size_t(c.steps));
        EXPECT_TRUE(fromQImage(QImage(path("last.png"))) == frames.back());
        // Rules out an empty match: had neither run drawn anything, both results would equal the
        // desktop and the check above would pass.
        EXPECT_FALSE(frames.back() == desktop_);
    }
}

TEST_F(Render, SettingsNotGivenAreReadFromTheStoreAsTheSaverReadsThem) {
    // This folder lies under the XDG_CONFIG_HOME that render() sets, so the tool finds the file as
    // its user's store.
    QDir().mkpath(path("config/cindrel"));
    QFile ini(path("config/cindrel/vbCheck.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Startup]\nColorA=0\nColorB=1\nColorE=7.5\n");  // 7.5 rounds to 8, as the saver rounds
    // Closing flushes the buffered text, which must be on disk before the tool starts.
    ini.close();
    const Result stored = render({"--seed", "5", "--steps", "120", path("desktop.png"), "-o", path("stored.png")});
    ASSERT_EQ(stored.status, 0) << stored.err.toStdString();
    // ColorA, ColorB and ColorE stand for sensy, crazy and speed here: 0, 1 and 7.5 must give the
    // run of {0, 1, 8}.
    EXPECT_TRUE(fromQImage(QImage(path("stored.png"))) == memoryFrames(desktop_, 5, 120, {0, 1, 8}).back());
    // An option wins over the store.
    const Result given = render({"--seed", "5", "--steps", "120", "--speed", "2", path("desktop.png"), "-o", path("given.png")});
    ASSERT_EQ(given.status, 0) << given.err.toStdString();
    // The option replaces the stored speed alone: sensy 0 and crazy 1 still come from the file.
    EXPECT_TRUE(fromQImage(QImage(path("given.png"))) == memoryFrames(desktop_, 5, 120, {0, 1, 2}).back());
}

TEST_F(Render, WithoutASeedOneIsDrawnAndPrintedAndMakesTheRunAgain) {
    const Result first = render({"--steps", "90", path("desktop.png"), "-o", path("first.png")});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    ASSERT_TRUE(first.out.startsWith("seed "));
    // Takes the first line and drops the five characters of "seed ", so "seed 42" leaves "42".
    const QString seed = first.out.section('\n', 0, 0).mid(5);
    const Result again = render({"--seed", seed, "--steps", "90", path("desktop.png"), "-o", path("again.png")});
    ASSERT_EQ(again.status, 0);
    // Both runs read the same empty store, so the printed seed alone has to be enough to repeat
    // the picture.
    EXPECT_EQ(QImage(path("first.png")), QImage(path("again.png")));
}

// Decodes an animated WebP: its canvas size and its frames with their end times.
struct Animation {
    int width = 0, height = 0;
    std::vector<Image> frames;
    // Milliseconds from the start, one for each entry of frames; the last is the length of the
    // whole animation.
    std::vector<int> timestamps;
};

// An unreadable file gives an Animation of 0 by 0 with no frames, so callers check the frame count
// before they index or call back().
Animation decode(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = in.readAll();
    // WebPData only points at the bytes, so the array has to live until the decoder is deleted.
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), std::size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_BGRA;  // little-endian 0xAARRGGBB words, as Image's
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return {};
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    Animation a{int(info.canvas_width), int(info.canvas_height), {}, {}};
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* buffer = nullptr;
        int timestamp = 0;
        // The buffer belongs to the decoder and is reused by the next call, so its pixels are
        // copied out below. It holds the whole canvas even where the file stores just a changed
        // part. An error ends the loop early, which shows as too few frames.
        if (!WebPAnimDecoderGetNext(decoder, &buffer, &timestamp)) break;
        Image frame(a.width, a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                // Rows are packed at canvas width, four bytes a pixel in the order blue, green,
                // red, alpha; alpha is dropped. The index is worked out in size_t so that a large
                // canvas cannot overflow an int.
                const uint8_t* p = buffer + (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 4;
                frame.set(x, y, rgb(p[2], p[1], p[0]));
            }
        a.frames.push_back(frame);
        a.timestamps.push_back(timestamp);
    }
    WebPAnimDecoderDelete(decoder);
    return a;
}

// The times are checked from the start, not frame by frame, so rounding must not pile up: ends at
// 67, 133 and 200 ms pass, while a steady 67 ms would reach 134 at the second frame, 0.67 off.
TEST_F(Render, LosslessAnimationHoldsEveryNthFrameAtTheSaversRate) {
    const Settings s{1, 1, 6};
    QStringList args = {"--seed", "3", "--steps", "48", "--every", "4", path("desktop.png"), "-o", path("run.webp")};
    const Result r = render(args + settingsArgs(s));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const Animation a = decode(path("run.webp"));
    ASSERT_EQ(a.width, 160);
    ASSERT_EQ(a.height, 120);
    ASSERT_EQ(a.frames.size(), 12u);
    const std::vector<Image> frames = memoryFrames(desktop_, 3, 48, s);
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        SCOPED_TRACE(i);
        // A frame is kept after its fourth step: i = 0 is step 4, at index 3, and i = 11 is step
        // 48, at index 47.
        EXPECT_TRUE(a.frames[i] == frames[4 * i + 3]);
        // Four steps at 60 a second: a frame ends every 66 or 67 ms.
        EXPECT_NEAR(a.timestamps[i], double(i + 1) * 4000 / 60, 0.5);
    }
}

// Every frame of a lossless animation, one per step, equals the memory
// backend's back image at that step: over fast runs whose steps change two
// rectangles at once (a fast diagonal's old and new place, CrazyBall's jumps)
// and cross from one pass to the next, so a changed rectangle that does not
// reach its frame shows.
TEST_F(Render, EveryFrameOfALosslessAnimationIsTheBackendsImageAtItsStep) {
    struct Case {
        std::uint64_t seed;
        Settings settings;
    };
    const Case cases[] = {{11, {1, 0, 9}}, {12, {0, 1, 9}}, {13, {1, 1, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const long long steps = 360;
        memory::MemoryPlatform platform(desktop_);
        platform.arguments = "/s";
        platform.seed = c.seed;
        platform.yieldLimit = steps;
        platform.recordFrames = true;
        platform.putSetting(keys::kSensy, std::to_string(c.settings.sensy));
        platform.putSetting(keys::kCrazy, std::to_string(c.settings.crazy));
        platform.putSetting(keys::kSpeed, std::to_string(c.settings.speed));
        ASSERT_EQ(startup(platform), 0);
        // The run must hold what the check is for: steps that change two
        // rectangles apart from each other.
        const auto twoApart = [](const std::vector<Rect>& rects) {
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t j = i + 1; j < rects.size(); ++j)
                    if (intersect(rects[i], rects[j]).empty()) return true;
            return false;
        };
        ASSERT_TRUE(std::any_of(platform.presents.begin(), platform.presents.end(), twoApart));

        const QString out = path(QString("every-%1.webp").arg(c.seed));
        const Result r = render(QStringList{"--seed", QString::number(c.seed), "--steps", QString::number(steps),
                                            "--every", "1", path("desktop.png"), "-o", out} +
                                settingsArgs(c.settings));
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const Animation a = decode(out);
        ASSERT_EQ(a.frames.size(), platform.frames.size());
        for (std::size_t i = 0; i < a.frames.size(); ++i)
            ASSERT_TRUE(a.frames[i] == platform.frames[i]) << "frame " << i << " of " << a.frames.size();
    }
}

TEST_F(Render, ScaledCroppedAndLossyAnimationsHaveTheSizeAndFrameCountAskedFor) {
    struct Case {
        QStringList args;
        int width, height, frames;
    };
    // A kept frame's showing in milliseconds: --every N steps at 60 steps a second.
    const auto period = [](const QStringList& args) {
        // No --every means that all steps are kept, a period of 1000 / 60 ms.
        const qsizetype at = args.indexOf("--every");
        return (at < 0 ? 1 : args[at + 1].toInt()) * 1000.0 / 60;
    };
    // Steps left over at the end give no frame: one second is 60 steps, and --every 7 makes 8
    // frames from 56 of them, ending at 8 * 7 * 1000 / 60 = 933.3 ms.
    const Case cases[] = {
        {{"--steps", "30", "--every", "3", "--scale", "0.5"}, 80, 60, 10},
        {{"--seconds", "1", "--every", "7", "--crop", "100x50+60+70", "--quality", "60"}, 100, 50, 8},
        {{"--steps", "5", "--scale", "2"}, 320, 240, 5},
        // A corner the ball does not reach in time: the same frame five times.
        {{"--steps", "5", "--crop", "10x10+150+0"}, 10, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = render(c.args + QStringList{"--seed", "9", path("desktop.png"), "-o", path("a.webp")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const Animation a = decode(path("a.webp"));
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        // Identical pictures joined into one longer frame would fail here in the case where
        // nothing moves. The check also guards the back() below.
        ASSERT_EQ(int(a.frames.size()), c.frames);
        EXPECT_NEAR(a.timestamps.back(), double(c.frames) * period(c.args), 0.5);
    }
}

TEST_F(Render, FolderReceivesEveryNthFrameCroppedAsNumberedPngs) {
    const Settings s{1, 1, 9};
    QStringList args = {"--seed", "11", "--steps", "20", "--every", "5", "--crop", "50x40+10+20",
                        path("desktop.png"), "-o", path("frames") + "/"};
    const Result r = render(args + settingsArgs(s));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Files are numbered by step, not by how many were written. entryList sorts by name, and the
    // zero padding makes that the order of the steps.
    EXPECT_EQ(QDir(path("frames")).entryList(QDir::Files),
              QStringList({"step-000005.png", "step-000010.png", "step-000015.png", "step-000020.png"}));
    const std::vector<Image> frames = memoryFrames(desktop_, 11, 20, s);
    for (int step : {5, 10, 15, 20}) {
        SCOPED_TRACE(step);
        // Pads the step to two digits, so 5 becomes step-000005.png.
        const QImage written(path("frames/step-0000%1.png").arg(step, 2, 10, QChar('0')));
        EXPECT_TRUE(fromQImage(written) == region(frames[std::size_t(step - 1)], 10, 20, 50, 40));
    }
}

TEST_F(Render, BadInputOutputOrOptionsGiveStatus2AndOneClearLine) {
    QFile text(path("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    struct Case {
        QStringList args;
        const char* says;
    };
    const QString in = path("desktop.png");
    const Case cases[] = {
        {{in}, "no output"},
        {{in, "-o"}, "-o needs a value"},
        {{"--frobnicate", in, "-o", path("x.png")}, "unknown option \"--frobnicate\""},
        {{in, in, "-o", path("x.png")}, "one input picture only"},
        {{path("missing.png"), "-o", path("x.png")}, "cannot read"},
        {{path("notes.png"), "-o", path("x.png")}, "cannot read"},
        {{in, "-o", path("notes.png") + "/sub/x.png"}, "cannot write"},
        {{in, "-o", path("missing/x.webp")}, "cannot write"},
        {{in, "-o", path("notes.png") + "/frames/"}, "cannot make the folder"},
        {{in, "-o", path("x.gif")}, "written as WebP"},
        {{in, "-o", path("x.txt")}, "cannot tell what to write"},
        {{"--seed", "-1", in, "-o", path("x.png")}, "--seed wants a whole number"},
        {{"--seed", "18446744073709551616", in, "-o", path("x.png")}, "--seed wants a whole number"},
        {{"--steps", "0", in, "-o", path("x.png")}, "--steps wants"},
        {{"--steps", "12abc", in, "-o", path("x.png")}, "--steps wants"},
        {{"--seconds", "0.001", in, "-o", path("x.png")}, "--seconds wants"},
        {{"--speed", "fast", in, "-o", path("x.png")}, "--speed wants a number"},
        {{"--speed", " 7", in, "-o", path("x.png")}, "--speed wants a number"},
        {{"--speed=", in, "-o", path("x.png")}, "--speed wants a number"},
        {{"-speed", "3", in, "-o", path("x.png")}, "unknown option \"-speed\""},
        {{"--every", "0", in, "-o", path("x.png")}, "--every wants"},
        {{"--scale", "0", in, "-o", path("x.png")}, "--scale wants"},
        {{"--scale", "nan", in, "-o", path("x.png")}, "--scale wants"},
        {{"--crop", "10x10", in, "-o", path("x.png")}, "--crop wants a region"},
        {{"--crop", "100x100+100+0", in, "-o", path("x.png")}, "is not inside the 160x120 screen"},
        {{"--size", "0x10", "-o", path("x.png")}, "--size wants"},
        {{"--quality", "101", in, "-o", path("x.webp")}, "--quality wants"},
        {{"--sensy=1", in, "-o", path("x.png")}, "--sensy takes no value"},
        {{"--no-crazy=0", in, "-o", path("x.png")}, "--no-crazy takes no value"},
        // Too large, refused before anything is decoded or run.
        {{"--size", "16385x10", "-o", path("x.png")}, "the test pattern would be 16385x10: pictures are at most 16384"},
        {{"--size", "2100x2000", "--scale", "8", "-o", path("x.png")}, "the frames written would be 16800x16000"},
        {{"--size", "12000x12000", "-o", path("x.png")}, "would take 1098 MiB: at most 1024 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = render(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("cindrel-render: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << "a run started: " << r.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("x.png")));
}

// Inputs of any kind and size: each refused with one line and status 2 before
// any read that could block or fill the memory. The tool runs under a memory
// limit and a timeout, so a fault fails the test instead of the machine.
TEST_F(Render, AnInputThatIsNoRegularFileOrTooLargeIsRefusedBeforeItIsRead) {
    ASSERT_EQ(mkfifo(path("fifo.png").toLocal8Bit().constData(), 0600), 0);
    {
        QFile sparse(path("huge.png"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(3) << 30));  // sparse: takes no disk
    }
    QDir().mkpath(path("folder.png"));
    struct Case {
        QString input;
        const char* says;
    };
    const Case cases[] = {
        {"/dev/zero", "it is a device"},
        {path("fifo.png"), "it is a FIFO"},
        {path("folder.png"), "it is a folder"},
        {path("huge.png"), "it is larger than 1 GiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", path("config"));
        tool.setProcessEnvironment(env);
        QStringList command = {"timeout", "30", QStringLiteral(CINDREL_RENDER), "--steps", "5", c.input, "-o",
                               path("x.png")};
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer's shadow memory cannot live under a limit of the
        // address space; there the timeout alone stands guard.
        command = QStringList{"prlimit", "--as=1500000000"} + command;
#endif
        tool.start(command.takeFirst(), command);
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), 2) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.contains("cannot read") && err.contains(c.says)) << err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("x.png")));
}

// An animation whose --every passes over the whole run keeps no frame: said so,
// not as an encoder's failure, and nothing is written.
TEST_F(Render, AnAnimationThatKeepsNoFrameSaysSo) {
    const Result r = render({"--steps", "3", "--every", "10", path("desktop.png"), "-o", path("x.webp")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no frame was kept")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("x.webp")));
}

// A new output gets its mode from the umask, never from the target of a link
// that stood in its place; an existing regular file keeps its own mode.
TEST_F(Render, AnOutputsModeComesFromTheUmaskOrTheFileItReplaces) {
    struct Case {
        const char* name;
        const char* linkTo;  // a link planted at the output's name, or none
        int existingMode;    // a regular file there first, or -1
        int expectedMode;
    };
    const int umaskMode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return int(0666 & ~mask);
    }();
    const Case cases[] = {
        {"new.png", nullptr, -1, umaskMode},
        {"devnull.png", "/dev/null", -1, umaskMode},
        {"devnull.webp", "/dev/null", -1, umaskMode},
        {"private.png", nullptr, 0600, 0600},
        {"shared.png", nullptr, 0664, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = path(c.name);
        if (c.linkTo) {
            ASSERT_EQ(symlink(c.linkTo, out.toLocal8Bit().constData()), 0);
        }
        if (c.existingMode >= 0) {
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            ASSERT_EQ(chmod(out.toLocal8Bit().constData(), mode_t(c.existingMode)), 0);
        }
        const Result r = render({"--steps", "2", "-o", out});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        struct stat info {};
        ASSERT_EQ(lstat(out.toLocal8Bit().constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(int(info.st_mode & 07777), c.expectedMode);
    }
}

// --speed takes a number as cindrel --speed takes it, and as the saver takes
// a stored speed: one rule, the core's.
TEST_F(Render, SpeedIsTakenAsTheSaverTakesAStoredSpeed) {
    const Image last = memoryFrames(desktop_, 4, 90, {1, 1, 1}).back();
    for (const char* text : {"0", "-3", "12", "10", "3.5", "1e1", "7"}) {
        SCOPED_TRACE(text);
        const Result r = render({"--seed", "4", "--steps", "90", "--sensy", "--crazy", "--speed", text, path("desktop.png"),
                                 "-o", path("speed.png")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const int speed = speedFromText(text);
        EXPECT_TRUE(fromQImage(QImage(path("speed.png"))) == memoryFrames(desktop_, 4, 90, {1, 1, speed}).back());
        if (speed == 1) {
            EXPECT_TRUE(fromQImage(QImage(path("speed.png"))) == last);
        }
    }
}

TEST_F(Render, AHugeArgumentIsShownInAnErrorLineCutTo60Characters) {
    // 122880 letters of one byte each, which leaves room under the limit of 131072 for the "--" or
    // path put before them.
    const QString huge = QString(120 * 1024, QChar(0x79));  // one argument may be at most 128 KiB
    // Each takes two bytes in UTF-8, so cutting at 60 bytes would show only 30 of them and fail
    // the check below.
    const QString umlauts(70, QChar(0x00FC));                // characters, not bytes
    const struct {
        QStringList args;
        QString shown;  // the argument the line quotes
    } cases[] = {
        {{"--" + huge, "-o", path("x.png")}, "--" + huge},
        {{"--seed", huge, "-o", path("x.png")}, huge},
        {{path("desktop.png"), huge, "-o", path("x.png")}, huge},
        {{"-o", path("x.") + huge}, path("x.") + huge},
        {{"--steps", umlauts, "-o", path("x.png")}, umlauts},
    };
    for (const auto& c : cases) {
        const Result r = render(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.count('\n'), 1);
        EXPECT_LT(r.err.size(), 300) << r.err.left(300).toStdString();
        // The 60 characters count from the start of the argument, prefix included: "--" is
        // followed by 58 letters. The ellipsis comes before the closing quote.
        EXPECT_TRUE(r.err.contains("\"" + c.shown.left(60) + "\u2026\"")) << r.err.left(300).toStdString();
    }
}

// A PNG whose first IDAT block's compressed data is spoilt, its checksum made
// right again.
QByteArray withBadImageData(QByteArray png) {
    const auto word = [&](qsizetype at) {
        return std::uint32_t(std::uint8_t(png[at])) << 24 | std::uint32_t(std::uint8_t(png[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(png[at + 2])) << 8 | std::uint8_t(png[at + 3]);
    };
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = word(at);
        if (png.mid(at + 4, 4) == "IDAT") {
            for (qsizetype i = 2; i < std::min<qsizetype>(length, 40); ++i) png[at + 8 + i] = char(png[at + 8 + i] ^ 0x5a);
            const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.constData() + at + 4),
                                    uInt(length + 4));
            for (int k = 0; k < 4; ++k) png[at + 8 + length + k] = char(crc >> (24 - 8 * k));
            break;
        }
        at += length + 12;
    }
    return png;
}

TEST_F(Render, APictureCutShortOrDamagedIsRefusedWithOneLine) {
    QFile good(path("desktop.png"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray png = good.readAll();
    ASSERT_TRUE(toQImage(desktop_).save(path("desktop.jpg"), "JPEG", 90));
    QFile jpegFile(path("desktop.jpg"));
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    const QByteArray jpeg = jpegFile.readAll();
    QByteArray damaged = png;
    damaged[png.size() / 2] = char(damaged[png.size() / 2] ^ 0x55);  // inside the image data
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.png", png.left(png.size() / 2)},
        {"no-end.png", png.left(png.size() - 12)},  // all the image data, no IEND
        {"damaged.png", damaged},
        {"cut.jpg", jpeg.left(jpeg.size() * 2 / 3)},
        // Every block's checksum right, its compressed image data wrong: libpng
        // itself fails, and says so on standard error unless kept from it.
        {"bad-data.png", withBadImageData(png)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(path(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        const Result r = render({"--steps", "1", path(c.name), "-o", path("x.png")});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("cindrel-render: cannot read \"")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("x.png")));
    // The same picture whole is read.
    EXPECT_EQ(render({"--steps", "1", path("desktop.jpg"), "-o", path("x.png")}).status, 0);
}

TEST_F(Render, AnOutputTooLargeIsRefusedBeforeTheInputIsRead) {
    // The 4000 x 4000 picture that --scale 8 made into 32000 x 32000 frames.
    QImage large(4000, 4000, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so they are set before saving.
    large.fill(Qt::darkCyan);
    ASSERT_TRUE(large.save(path("large.png")));
    const Result r = render({"--scale", "8", "--steps", "1", path("large.png"), "-o", path("x.webp")});
    EXPECT_EQ(r.status, 2);
    // Compares the whole of standard error, so a second line or a changed word fails. The side
    // comes from 4000 * 8.
    EXPECT_EQ(r.err, "cindrel-render: the frames written would be 32000x32000: pictures are at most 16384 pixels a side\n");
    EXPECT_FALSE(QFile::exists(path("x.webp")));
}

// Each kind of output onto a file system that fills up, in a mount namespace
// of the tool's own (for a user other than root, inside a user namespace of
// its own, where it may mount), so nothing shows outside it. The
// shell in there puts an earlier output of the same name in place first, and
// copies what is left out afterwards for the checks.
TEST_F(Render, AFullDiskGivesStatus2AndOneLineAndLeavesAnEarlierOutputAsItWas) {
    const QString script = QStringLiteral(
        "disk=$1 options=$2 name=$3 fill=$4 left=$5; shift 5\n"
        "mount -t tmpfs -o \"$options\" tmpfs \"$disk\" || exit 9\n"
        "mkdir -p \"$disk/frames\" && printf 'earlier output' >\"$disk/$name\" || exit 9\n"
        "[ \"$fill\" = 0 ] || dd if=/dev/zero of=\"$disk/filler\" bs=4k 2>/dev/null\n"
        "\"$@\"; status=$?\n"
        "rm -f \"$disk/filler\"; cp -a \"$disk/.\" \"$left\"\n"
        "exit $status\n");
    struct Case {
        const char* output;    // on the disk
        const char* earlier;   // the earlier file of that name
        const char* options;   // of the tmpfs
        bool fill;             // fill it before the run
        QStringList args;
    };
    const Case cases[] = {
        {"last.png", "last.png", "size=64k", true, {"--steps", "30"}},
        {"run.webp", "run.webp", "size=64k", true, {"--steps", "30"}},
        // Room for a few frames only; the earlier file is one the run would write.
        {"frames/", "frames/step-000040.png", "size=40k", false, {"--steps", "40"}},
    };
    QDir().mkpath(path("disk"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const QString left = path(QString("left-%1").arg(&c - cases));
        QDir().mkpath(left);
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", path("config"));
        tool.setProcessEnvironment(env);
        const QStringList namespaces = getuid() == 0 ? QStringList{"-m"} : QStringList{"-r", "-m"};
        tool.start("unshare", namespaces +
                                  QStringList{"--propagation", "private", "sh", "-c", script, "sh", path("disk"),
                                              c.options, c.earlier, c.fill ? "1" : "0", left, CINDREL_RENDER, "--seed",
                                              "8", path("desktop.png"), "-o", path("disk") + "/" + c.output} +
                                  c.args);
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), 2) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(": cannot write \"") && err.contains("No space left on device")) << err.toStdString();
        EXPECT_FALSE(out.contains(" written to ")) << out.toStdString();
        QFile earlier(left + "/" + c.earlier);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), "earlier output");
        // Nothing half-written is left: no temporary, and every frame whole.
        const QStringList files = QDir(left + "/frames").entryList(QDir::Files | QDir::Hidden);
        if (QString(c.output) == "frames/") {
            const std::vector<Image> frames = memoryFrames(desktop_, 8, 40, {1, 1, 1});
            ASSERT_GE(files.size(), 2) << "the disk took fewer frames than the test needs";
            EXPECT_LT(files.size(), 40);
            const QRegularExpression said(" \\(([0-9]+) frames written before it\\)\n$");
            const QRegularExpressionMatch match = said.match(err);
            ASSERT_TRUE(match.hasMatch()) << err.toStdString();
            EXPECT_EQ(match.captured(1).toInt(), files.size() - 1);  // and the earlier one
            for (const QString& file : files) {
                if (file == "step-000040.png") continue;
                SCOPED_TRACE(file.toStdString());
                const int step = file.mid(5, 6).toInt();
                EXPECT_TRUE(fromQImage(QImage(left + "/frames/" + file)) == frames[std::size_t(step - 1)]);
            }
        } else {
            EXPECT_EQ(QDir(left).entryList(QDir::Files | QDir::Hidden), QStringList{c.earlier});
        }
    }
}

// On a terminal (script(1) gives it one) a long render shows a progress line
// that it rewrites in place and clears at the end; --no-progress keeps it quiet.
TEST_F(Render, ProgressLineOnATerminalOnly) {
    // With -e, script passes on the command's exit status. The terminal joins standard output and
    // standard error, so both are read here as one stream. --size replaces the input picture.
    const auto onTerminal = [&](const QString& extra) {
        const QString command = QStringLiteral("%1 --seed 2 --steps 600 --size 960x540 %2 -o %3")
                                    .arg(QStringLiteral(CINDREL_RENDER), extra, path("long.webp"));
        QProcess script;
        script.start("script", {"-qec", command, "/dev/null"});
        EXPECT_TRUE(script.waitForFinished(120000));
        EXPECT_EQ(script.exitCode(), 0);
        return QString::fromUtf8(script.readAllStandardOutput());
    };
    const QString shown = onTerminal("");
    EXPECT_TRUE(shown.contains(QRegularExpression("\\rstep [0-9]+ of 600 \\([0-9]+%\\)"))) << shown.toStdString();
    // The carriage return goes back to the start of the line and ESC [K erases to its end, so
    // nothing of the progress line shows behind the summary.
    EXPECT_TRUE(shown.contains("\r\033[K600 steps in ")) << shown.toStdString();
    EXPECT_FALSE(onTerminal("--no-progress").contains("\rstep "));
}

TEST_F(Render, HelpAndTheManualPageDescribeEveryOption) {
    const Result r = render({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith("usage: cindrel-render [OPTIONS] [INPUT] -o OUTPUT\n"));
    for (const char* option : {"--seed", "--steps", "--seconds", "--speed", "--sensy", "--no-sensy", "--crazy",
                               "--no-crazy", "--every", "--scale", "--crop", "--output"})
        EXPECT_TRUE(r.out.contains(option)) << option;
    // The page as built: its OPTIONS are those of --help, each spelled as roff spells a dash.
    QFile page(QStringLiteral(CINDREL_RENDER_MANUAL));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString roff = QString::fromUtf8(page.readAll());
    // The option lines of the section: .B, .BI or .BR.
    const QString options = roff.section(".SH OPTIONS\n", 1).section(".SH ", 0, 0).split('\n').filter(
        QRegularExpression("^\\.B[IR]? ")).join('\n');
    // Gathers what the pattern captures, without backslashes, sorted and with repeats removed, so
    // two texts compare equal whatever order they list the options in.
    const auto spelled = [](const QString& text, const QString& pattern) {
        QStringList names;
        for (const auto& m : QRegularExpression(pattern).globalMatch(text)) names << m.captured(1).remove('\\');
        names.sort();
        names.removeDuplicates();
        return names;
    };
    // Reads from "Options:" to the first blank line. A name must follow a space, a comma or the
    // start, so a hyphen inside a word is not taken for an option.
    const QStringList inHelp = spelled(r.out.section("Options:\n", 1).section("\n\n", 0, 0), "(?:^|[ ,])(--?[a-z-]+)");
    // Keeps the comparison below from passing on two empty lists if a heading changes.
    EXPECT_GE(inHelp.size(), 16);
    // The page writes \-\-no\-sensy, which spelled() turns into --no-sensy. An option missing from
    // either text fails the comparison.
    EXPECT_EQ(spelled(options, "(\\\\-(?:\\\\-)?[a-z\\\\-]+)"), inHelp) << options.toStdString();
}

}  // namespace
}  // namespace cindrel
