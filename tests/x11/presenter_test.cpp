// The presenter on a real X server (run by presenter.sh on an Xvfb of its
// own): the snapshot reads the screen into the back image exactly, and the
// presented rectangles land on the window exactly where they are in the back
// image, and nothing else changes; over MIT-SHM and over the plain socket.
// And the pixel formats' rows both ways, which needs no server.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <array>
#include <bit>
#include <memory>
#include <vector>

#include "platform/x11/pixel_format.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/xcb_presenter.h"
#include "platform/x11/xcb_reply.h"

namespace cindrel::x11 {
namespace {

constexpr int kWidth = 320, kHeight = 200;

// Every pixel different from its neighbours, so a shift of a row or a column shows.
Pixel patternA(int x, int y) { return rgb(std::uint8_t(x * 7 + y), std::uint8_t(y * 3 + (x >> 5)), std::uint8_t(x ^ y)); }
Pixel patternB(int x, int y) { return rgb(std::uint8_t(255 - x), std::uint8_t(x + y * 5), std::uint8_t(y * 11)); }

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

X11Connection* display = nullptr;
xcb_connection_t* connection() { return display->get(); }

// An override-redirect window without background over the screen's top-left corner, mapped.
xcb_window_t mappedWindow(xcb_connection_t* c) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, rootOf(c), 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    return window;
}

// Waits for the window's first Expose: it is viewable.
void mapAndWait(xcb_connection_t* c, xcb_window_t window) {
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool exposed = (event->response_type & 0x7F) == XCB_EXPOSE;
        std::free(event);
        if (exposed) break;
    }
}

// The drawable's pixels (24 bits, the pad byte dropped), row by row.
std::vector<Pixel> readBack(xcb_connection_t* c, xcb_drawable_t d) {
    const Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, 0, 0, kWidth, kHeight, ~0u), nullptr),
        &std::free);
    std::vector<Pixel> pixels(std::size_t(kWidth) * kHeight);
    if (!reply) return {};
    const auto* data = reinterpret_cast<const Pixel*>(xcb_get_image_data(reply.get()));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[i] | 0xFF000000u;
    return pixels;
}

void putOnRoot(xcb_connection_t* c, Pixel (*pattern)(int, int)) {
    std::vector<Pixel> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(pattern(x, y));
    const xcb_window_t root = rootOf(c);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, root, 0, nullptr);
    // In bands of 40 rows, under the server's request limit.
    for (int top = 0; top < kHeight; top += 40)
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, gc, kWidth, 40, 0, std::int16_t(top), 0, 24, kWidth * 40 * 4,
                      reinterpret_cast<const std::uint8_t*>(&pixels[std::size_t(top) * kWidth]));
    xcb_free_gc(c, gc);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool inside(const Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height; }

TEST(XcbPresenter, SnapshotAndPresentsArePixelExactOnBothTransports) {
    const struct {
        XcbPresenter::Transport transport;
        bool shared;
    } cases[] = {{XcbPresenter::Transport::Auto, true}, {XcbPresenter::Transport::Plain, false}};
    // A step's two ball rectangles, one at the corner and clipped, and a large
    // one (the first picture's or an expose's kind of put).
    const std::vector<Rect> rects = {{30, 40, 20, 20}, {57, 41, 21, 21}, {310, 190, 20, 20}, {100, 60, 150, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shared ? "MIT-SHM" : "plain socket");
        xcb_connection_t* x = connection();
        putOnRoot(x, patternA);

        const xcb_window_t id = mappedWindow(x);
        XcbPresenter presenter(x, id, kWidth, kHeight, c.transport);
        ASSERT_TRUE(presenter.usable());
        EXPECT_EQ(presenter.shared(), c.shared);

        presenter.snapshot(presenter.root(), 0, 0);
        Image& image = presenter.image();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x0 = 0; x0 < kWidth; ++x0) wrong += (image.at(x0, y) | 0xFF000000u) != patternA(x0, y);
        EXPECT_EQ(wrong, 0) << "pixels of the snapshot differ from the screen";

        mapAndWait(x, id);
        const Rect whole{0, 0, kWidth, kHeight};
        presenter.present({&whole, 1});
        EXPECT_EQ(readBack(x, id), readBack(x, rootOf(x))) << "window and screen disagree";

        for (int y = 0; y < kHeight; ++y)
            for (int x0 = 0; x0 < kWidth; ++x0) image.set(x0, y, patternB(x0, y));
        presenter.present(rects);
        const std::vector<Pixel> shown = readBack(x, id);
        ASSERT_EQ(shown.size(), std::size_t(kWidth) * kHeight);
        int misplaced = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x0 = 0; x0 < kWidth; ++x0) {
                bool presented = false;
                for (const Rect& r : rects) presented = presented || inside(r, x0, y);
                const Pixel expected = presented ? patternB(x0, y) : patternA(x0, y);
                if (shown[std::size_t(y) * kWidth + x0] != expected && misplaced++ == 0) firstX = x0, firstY = y;
            }
        EXPECT_EQ(misplaced, 0) << "pixels differ from the back image after the presents, first at " << firstX << ","
                                << firstY;
        xcb_destroy_window(x, id);
    }
}

// Black, white, the primaries and a colour whose cut bits differ in each
// channel, in each format's bytes; read back, each colour widened by its top bits.
TEST(PixelFormat, RowsBothWays) {
    const std::array<Pixel, 6> colours = {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0),
                                          rgb(0, 255, 0), rgb(0, 0, 255), rgb(0x12, 0x34, 0x56)};
    PixelFormat rgb565;
    rgb565.depth = 16, rgb565.bitsPerPixel = 16, rgb565.red = 0xF800, rgb565.green = 0x7E0, rgb565.blue = 0x1F;
    PixelFormat msb565 = rgb565;
    msb565.msbFirst = true;
    PixelFormat argb;
    argb.depth = 32;
    PixelFormat packed;
    packed.bitsPerPixel = 24, packed.msbFirst = true;
    const struct {
        const char* name;
        PixelFormat format;
        std::vector<std::uint8_t> bytes;
        std::array<Pixel, 6> back;
    } cases[] = {
        {"565, LSBFirst",
         rgb565,
         {0, 0, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xAA, 0x11},
         {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(0x10, 0x34, 0x52)}},
        {"565, MSBFirst",
         msb565,
         {0, 0, 0xFF, 0xFF, 0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F, 0x11, 0xAA},
         {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(0x10, 0x34, 0x52)}},
        // Alpha set: a depth-32 window's pixels are opaque.
        {"depth 32, LSBFirst",
         argb,
         {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0x56, 0x34,
          0x12, 0xFF},
         colours},
        {"depth 24 at 24 bits a pixel, MSBFirst",
         packed,
         {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0x12, 0x34, 0x56},
         colours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes(c.bytes.size() + 1, 0xEE);
        c.format.fromWords(colours.data(), bytes.data(), int(colours.size()));
        EXPECT_EQ(bytes.back(), 0xEE) << "written past the row";
        bytes.pop_back();
        EXPECT_EQ(bytes, c.bytes);
        std::array<Pixel, 6> back{};
        c.format.toWords(c.bytes.data(), back.data(), int(back.size()));
        EXPECT_EQ(back, c.back);
        EXPECT_FALSE(c.format.sameAsWords());
    }
    EXPECT_EQ(PixelFormat{}.sameAsWords(), std::endian::native == std::endian::little);
    // Rows padded to the server's 32 bits.
    EXPECT_EQ(rgb565.rowBytes(3), 8u);
    EXPECT_EQ(rgb565.rowBytes(2), 4u);
    EXPECT_EQ(packed.rowBytes(1), 4u);
}

}  // namespace
}  // namespace cindrel::x11

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    cindrel::x11::X11Connection connection;
    if (!connection.ok()) return 2;
    cindrel::x11::display = &connection;
    return RUN_ALL_TESTS();
}
