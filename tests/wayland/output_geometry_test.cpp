// The outputs' places in the one desktop the core draws on, and how each
// output's capture is turned into its place.
#include "output_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace cindrel::wayland {
namespace {

struct LayoutCase {
    const char* name;
    std::vector<OutputDescription> outputs;
    int width, height;
    std::vector<Rect> places;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesEveryOutputInDevicePixels) {
    const LayoutCase& c = GetParam();
    const DesktopLayout layout = layOut(c.outputs);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    ASSERT_EQ(layout.outputs.size(), c.places.size());
    for (std::size_t i = 0; i < c.places.size(); ++i) EXPECT_EQ(layout.outputs[i], c.places[i]) << "output " << i;
}

// {x, y, logical width, logical height, scale, mode width, mode height, transform}
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"one", {{0, 0, 640, 480, 1, 640, 480}}, 640, 480, {{0, 0, 640, 480}}},
        // The layout need not start at the origin: the desktop starts where it does.
        LayoutCase{"offset", {{-200, 50, 640, 480, 1, 640, 480}}, 640, 480, {{0, 0, 640, 480}}},
        // A scale-2 output right of a scale-1 one touches it and keeps its own pixels.
        LayoutCase{"mixed scales side by side",
                   {{0, 0, 640, 480, 1, 640, 480}, {640, 0, 320, 240, 2, 640, 480}},
                   1280, 480, {{0, 0, 640, 480}, {640, 0, 640, 480}}},
        // The same with the scale-2 output first, left of the other.
        LayoutCase{"scale-2 on the left",
                   {{0, 0, 320, 240, 2, 640, 480}, {320, 0, 640, 480, 1, 640, 480}},
                   1280, 480, {{0, 0, 640, 480}, {640, 0, 640, 480}}},
        // Stacked: the lower one starts below the upper one's device rows.
        LayoutCase{"stacked",
                   {{0, 0, 400, 300, 2, 800, 600}, {0, 300, 800, 600, 1, 800, 600}},
                   800, 1200, {{0, 0, 800, 600}, {0, 600, 800, 600}}},
        // A fractional scale: 1920 x 1080 pixels shown as 1280 x 720, which the
        // output reports as scale 2; the next output starts at its 1920th pixel.
        LayoutCase{"fractional",
                   {{0, 0, 1280, 720, 2, 1920, 1080}, {1280, 0, 640, 480, 1, 640, 480}},
                   2560, 1080, {{0, 0, 1920, 1080}, {1920, 0, 640, 480}}},
        // A gap in the layout stays a gap, one device pixel per unit.
        LayoutCase{"gap",
                   {{0, 0, 100, 100, 1, 100, 100}, {150, 0, 100, 100, 1, 100, 100}},
                   250, 100, {{0, 0, 100, 100}, {150, 0, 100, 100}}},
        // A quarter turn: an 800 x 600 mode shown 600 wide; the next output
        // starts where the turned one ends.
        LayoutCase{"turned",
                   {{0, 0, 600, 800, 1, 800, 600, Transform::Turn90}, {600, 0, 640, 480, 1, 640, 480}},
                   1240, 800, {{0, 0, 600, 800}, {600, 0, 640, 480}}},
        // What sway's layout looks like with xdg-output: one output left of
        // the origin, a scale-2 one, a turned one, a gap between the last two.
        LayoutCase{"negative offset, scale 2, turned, gap",
                   {{-1280, 0, 1280, 800, 1, 1280, 800},
                    {0, 0, 512, 384, 2, 1024, 768},
                    {562, 0, 600, 800, 1, 800, 600, Transform::Flipped270}},
                   1280 + 1024 + 50 + 600, 800,
                   {{0, 0, 1280, 800}, {1280, 0, 1024, 768}, {2354, 0, 600, 800}}},
        // The layout size unknown (no xdg-output, no configured size): the
        // device size over the whole-number scale, turned.
        LayoutCase{"no layout size",
                   {{0, 0, 0, 0, 2, 1024, 768, Transform::Turn270}, {384, 0, 0, 0, 1, 100, 100}},
                   868, 1024, {{0, 0, 768, 1024}, {768, 0, 100, 100}}},
        // Outputs above and left of the origin, stacked with a gap.
        LayoutCase{"negative stacked with a gap",
                   {{-100, -300, 200, 200, 1, 200, 200}, {-100, -50, 100, 100, 1, 100, 100}},
                   200, 350, {{0, 0, 200, 200}, {0, 250, 100, 100}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Layout, NoOutputsIsAnEmptyDesktop) {
    const DesktopLayout layout = layOut({});
    EXPECT_EQ(layout.width, 0);
    EXPECT_EQ(layout.height, 0);
    EXPECT_TRUE(layout.outputs.empty());
}

TEST(Layout, BufferScaleIsWholeOnlyWhenItMapsExactly) {
    EXPECT_EQ(bufferScale({0, 0, 512, 384, 2, 1024, 768}), 2);
    EXPECT_EQ(bufferScale({0, 0, 300, 400, 2, 800, 600, Transform::Turn90}), 2);
    EXPECT_EQ(bufferScale({0, 0, 0, 0, 1, 800, 600}), 1);
    // 1.5: a viewport, whatever whole number the output reports.
    EXPECT_EQ(bufferScale({0, 0, 1280, 720, 2, 1920, 1080}), 0);
}

// Each transform, by where the mode's corners end up once the picture is
// shown the right way round: which corner of the mode's picture is seen at
// the shown picture's top-left, top-right and bottom-left.
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

struct TurnCase {
    Transform transform;
    Corner topLeft, topRight, bottomLeft;
};

// The compositor turns counter-clockwise: at 90 the mode's top-right corner
// has gone to the top-left, so the shown top-left holds the mode's
// bottom-left... as the output's user sees it, the mode's top row runs up
// its left side.
const TurnCase turnCases[] = {
    {Transform::Normal, TopLeft, TopRight, BottomLeft},
    {Transform::Turn90, BottomLeft, TopLeft, BottomRight},
    {Transform::Turn180, BottomRight, BottomLeft, TopRight},
    {Transform::Turn270, TopRight, BottomRight, TopLeft},
    {Transform::Flipped, TopRight, TopLeft, BottomRight},
    {Transform::Flipped90, TopLeft, BottomLeft, TopRight},
    {Transform::Flipped180, BottomLeft, BottomRight, TopLeft},
    {Transform::Flipped270, BottomRight, TopRight, BottomLeft},
};

// The scales: the output's whole-number one and, for the fractional one,
// a layout size that is the mode over 1.5.
struct ScaleCase {
    const char* name;
    int scale;
    double ratio;
};
const ScaleCase scaleCases[] = {{"1", 1, 1.0}, {"2", 2, 2.0}, {"1_5", 2, 1.5}};

constexpr int kModeWidth = 60, kModeHeight = 42;
constexpr Pixel kUntouched = 0x00ABCDEF;  // no captured pixel has it

// Every mode pixel its own value: its index in the mode, with the top byte set.
Pixel modeValue(int x, int y) { return 0xFF000000u | Pixel(y * kModeWidth + x); }
Pixel cornerValue(Corner c) {
    return modeValue(c == TopRight || c == BottomRight ? kModeWidth - 1 : 0,
                     c == BottomLeft || c == BottomRight ? kModeHeight - 1 : 0);
}

// The mode's picture as the compositor hands it: rows bottom first when y-inverted.
Image capturedPicture(bool yInverted) {
    Image picture(kModeWidth, kModeHeight);
    for (int y = 0; y < kModeHeight; ++y)
        for (int x = 0; x < kModeWidth; ++x) picture.set(x, yInverted ? kModeHeight - 1 - y : y, modeValue(x, y));
    return picture;
}

void PrintTo(const TurnCase& c, std::ostream* out) { *out << "transform " << int(c.transform); }
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << "scale " << c.name; }

using TurnParam = std::tuple<TurnCase, ScaleCase, bool>;
class Turn : public ::testing::TestWithParam<TurnParam> {};

// The output under test sits above and left of the origin, with a gap of 10
// layout units before a plain 50 x 50 output at the origin: the layout, the
// capture's place and its turn all at once.
TEST_P(Turn, CaptureLandsInItsPlaceTurnedTheRightWayRound) {
    const auto& [turn, scale, yInverted] = GetParam();
    OutputDescription turned{0, -5, 0, 0, scale.scale, kModeWidth, kModeHeight, turn.transform};
    turned.logicalWidth = int(std::lround(turned.deviceWidth() / scale.ratio));
    turned.logicalHeight = int(std::lround(turned.deviceHeight() / scale.ratio));
    turned.x = -turned.logicalWidth - 10;
    const OutputDescription plain{0, 0, 50, 50, 1, 50, 50};
    const OutputDescription outputs[] = {turned, plain};
    const DesktopLayout layout = layOut(outputs);

    const Rect expected{0, 0, turned.deviceWidth(), turned.deviceHeight()};
    ASSERT_EQ(layout.outputs[0], expected);
    // The gap counts one pixel a unit; the 5 units above the origin are the turned output's, at its scale.
    EXPECT_EQ(layout.outputs[1], (Rect{expected.width + 10, int(std::lround(5 * scale.ratio)), 50, 50}));
    EXPECT_EQ(layout.width, expected.width + 10 + 50);

    Image back(layout.width, layout.height, kUntouched);
    placeCapture(back, layout.outputs[0], capturedPicture(yInverted), turn.transform, yInverted);

    const Rect& r = layout.outputs[0];
    EXPECT_EQ(back.at(r.x, r.y), cornerValue(turn.topLeft));
    EXPECT_EQ(back.at(r.x + r.width - 1, r.y), cornerValue(turn.topRight));
    EXPECT_EQ(back.at(r.x, r.y + r.height - 1), cornerValue(turn.bottomLeft));
    // A rigid turn: every mode pixel shown once, neighbours staying neighbours.
    std::vector<bool> seen(std::size_t(kModeWidth) * kModeHeight);
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            const Pixel p = back.at(x, y);
            if (!inside) {
                ASSERT_EQ(p, kUntouched) << "outside the place at " << x << "," << y;
                continue;
            }
            const std::size_t index = p & 0xFFFFFF;
            ASSERT_LT(index, seen.size()) << x << "," << y;
            ASSERT_FALSE(seen[index]) << "mode pixel " << index << " shown twice";
            seen[index] = true;
            if (x + 1 < r.x + r.width) {
                const int mx = int(index % kModeWidth), my = int(index / kModeWidth);
                const std::size_t next = back.at(x + 1, y) & 0xFFFFFF;
                const int nx = int(next % kModeWidth), ny = int(next / kModeWidth);
                ASSERT_EQ(std::abs(nx - mx) + std::abs(ny - my), 1) << "at " << x << "," << y;
            }
        }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
}

INSTANTIATE_TEST_SUITE_P(
    EveryTransformAndScale, Turn,
    ::testing::Combine(::testing::ValuesIn(turnCases), ::testing::ValuesIn(scaleCases), ::testing::Bool()),
    [](const ::testing::TestParamInfo<TurnParam>& info) {
        return "transform" + std::to_string(int(std::get<0>(info.param).transform)) + "_scale" +
               std::get<1>(info.param).name + (std::get<2>(info.param) ? "_yinverted" : "");
    });

// modePoint is the one statement of the turns: the corners table above holds for it too.
TEST(Turn, ModePointAgreesWithTheCornerTable) {
    const auto corner = [](Point p) {
        const bool right = p.x == kModeWidth - 1, bottom = p.y == kModeHeight - 1;
        return bottom ? (right ? BottomRight : BottomLeft) : (right ? TopRight : TopLeft);
    };
    for (const TurnCase& c : turnCases) {
        const bool q = quarterTurn(c.transform);
        const int w = q ? kModeHeight : kModeWidth, h = q ? kModeWidth : kModeHeight;
        EXPECT_EQ(corner(modePoint(c.transform, kModeWidth, kModeHeight, 0, 0)), c.topLeft) << int(c.transform);
        EXPECT_EQ(corner(modePoint(c.transform, kModeWidth, kModeHeight, w - 1, 0)), c.topRight) << int(c.transform);
        EXPECT_EQ(corner(modePoint(c.transform, kModeWidth, kModeHeight, 0, h - 1)), c.bottomLeft) << int(c.transform);
    }
}

// A capture made straight into the back image, rows bottom first: put right
// where it lies, nothing around it touched.
TEST(Turn, CaptureStraightIntoTheBackImageIsPutRightInPlace) {
    Image back(kModeWidth + 4, kModeHeight + 2, kUntouched);
    const Rect place{3, 1, kModeWidth, kModeHeight};
    const Image picture = capturedPicture(true);
    copy(back, place.x, place.y, place.width, place.height, picture, 0, 0, Rule::Copy);
    placeCapture(back, place, Image::view(back.row(place.y) + place.x, kModeWidth, kModeHeight, back.stride()),
                 Transform::Normal, true);
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            ASSERT_EQ(back.at(x, y), inside ? modeValue(x - place.x, y - place.y) : kUntouched) << x << "," << y;
        }
}

// A capture of another size than the place (a mode changed under the
// snapshot) is left out rather than written past its place.
TEST(Turn, CaptureOfTheWrongSizeWritesNothing) {
    Image back(100, 100, kUntouched);
    placeCapture(back, {0, 0, kModeWidth, kModeHeight}, capturedPicture(false), Transform::Turn90, false);
    EXPECT_EQ(back, Image(100, 100, kUntouched));
}

}  // namespace
}  // namespace cindrel::wayland
