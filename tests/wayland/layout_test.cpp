// The outputs' places in the one desktop the core draws on.
#include "wayland_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace cindrel::wayland {
namespace {

struct LayoutCase {
    const char* name;
    std::vector<OutputPlace> outputs;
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

// {x, y, logical width, logical height, scale, device width, device height}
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
                   250, 100, {{0, 0, 100, 100}, {150, 0, 100, 100}}}),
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

}  // namespace
}  // namespace cindrel::wayland
