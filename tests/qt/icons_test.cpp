// The icons the build draws, read back as the desktop and Windows read them,
// against the ball's maps at the scale each size is drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>

#include "core/saver/sprites.h"

namespace cindrel {
namespace {

// Sizes the ball fits in: a whole multiple of it, centred.
struct Scaling {
    int size, scale, margin;
};
constexpr Scaling kScalings[] = {{20, 1, 0}, {22, 1, 1}, {24, 1, 2},  {32, 1, 6},   {40, 2, 0},
                                 {48, 2, 4}, {64, 3, 2}, {128, 6, 4}, {256, 12, 8}};
// 16 pixels sample the 20 map rows and columns at their centres.
constexpr int kSixteen[16] = {0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19};

// The map row or column icon pixel i shows, or -1 where the icon is margin.
int mapIndex(int size, int i) {
    if (size == 16) return kSixteen[i];
    for (const Scaling& s : kScalings)
        if (s.size == size) return i < s.margin || i >= s.margin + 20 * s.scale ? -1 : (i - s.margin) / s.scale;
    ADD_FAILURE() << "no scaling known for " << size;
    return -1;
}

// 0xAARRGGBB: the ball's colour where its mask is opaque, 0 (clear) elsewhere.
std::uint32_t expected(int size, int x, int y) {
    const int mx = mapIndex(size, x), my = mapIndex(size, y);
    if (mx < 0 || my < 0 || kMaskMap[std::size_t(my)][std::size_t(mx)] != '#') return 0;
    return ballColour(kBallMap[std::size_t(my)][std::size_t(mx)]);
}

TEST(Icons, HicolorPngsAreTheBallAtEverySize) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QString path = QStringLiteral(CINDREL_HICOLOR_DIR "/%1x%1/apps/cindrel.png").arg(size);
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        ASSERT_EQ(image.size(), QSize(size, size));
        ASSERT_TRUE(image.hasAlphaChannel());
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint32_t got = argb.pixel(x, y);
                // Clear pixels may carry any colour; only their alpha counts.
                const std::uint32_t want = expected(size, x, y);
                if ((want ? got : got & 0xFF000000u) != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The pixels the Wine test expects Windows to load from CINDREL.SCR, in the
// helper's words: RRGGBB where opaque, ------ where clear.
TEST(Icons, WindowsPixelListsAreTheBallAtEverySize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(QProcess::execute(QStringLiteral(CINDREL_ICON_TOOL),
                                {"--sizes", "16,20,24,32,40,48,64,256", "--pixels", dir.path()}),
              0);
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        SCOPED_TRACE(size);
        std::ifstream in(dir.filePath(QString::number(size) + ".txt").toStdString());
        ASSERT_TRUE(in);
        std::ostringstream want;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                char word[8] = "------";
                if (const std::uint32_t p = expected(size, x, y)) std::snprintf(word, sizeof word, "%06X", p & 0xFFFFFFu);
                want << (x ? " " : "") << word;
            }
            want << '\n';
        }
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), want.str());
    }
}

TEST(Icons, ToolRefusesBadOptionsAndSizesWithStatus2) {
    for (const QStringList& args : {QStringList{}, QStringList{"--sizes", "16", "--png", "x"},
                                    QStringList{"--sizes", "16", "--ico"}, QStringList{"--ico", "x.ico"},
                                    QStringList{"--sizes", "16,0", "--ico", "x.ico"},
                                    QStringList{"--sizes", "16,,20", "--ico", "x.ico"},
                                    QStringList{"--sizes", "257", "--ico", "x.ico"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess tool;
        tool.start(QStringLiteral(CINDREL_ICON_TOOL), args);
        ASSERT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 2);
        EXPECT_TRUE(tool.readAllStandardError().startsWith("usage: cindrel-icon"));
    }
}

}  // namespace
}  // namespace cindrel
