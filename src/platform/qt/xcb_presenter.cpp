/*
 * Copies a rectangle of the back image into the window by PutImage requests on Qt's connection,
 * with no conversion of pixels. The constructor checks once that the window's format allows this
 * and only then makes a graphics context; a non-zero gc_ is what usable(), present() and the
 * destructor go by. present() clips the rectangle, packs its rows into the reused rows_ buffer and
 * sends them in bands.
 */
#include "xcb_presenter.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace cindrel::qt {

namespace {

// Null without an application object or when Qt runs on a platform other than X11.
xcb_connection_t* qtConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether the window's pixels have the layout of the back image's words.
bool samePixelLayout(xcb_connection_t* c, xcb_window_t window) {
    // xcb replies are allocated with malloc and belong to the caller, hence std::free as the
    // deleter.
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!attributes || !geometry || geometry->depth != 24) return false;

    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool hostLsb = std::endian::native == std::endian::little;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLsb) return false;
    bool bpp32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) bpp32 = f.data->bits_per_pixel == 32;
    if (!bpp32) return false;

    // The window's attributes give only a visual id; its depth, class and colour masks have to be
    // looked up among the visuals listed for each screen.
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    return d.data->depth == 24 && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                           v.data->blue_mask == 0xFF;
    return false;
}

}  // namespace

XcbPresenter::XcbPresenter(std::uintptr_t window) {
    xcb_connection_t* c = qtConnection();
    // Leaving here keeps gc_ at 0, which makes present() and the destructor do nothing.
    if (!c || window == 0 || !samePixelLayout(c, xcb_window_t(window))) return;
    connection_ = c;
    window_ = xcb_window_t(window);
    // In bytes, less the request's own header.
    maxRequestBytes_ = xcb_get_maximum_request_length(c) * 4 - sizeof(xcb_put_image_request_t);
    gc_ = xcb_generate_id(c);
    xcb_create_gc(c, gc_, window_, 0, nullptr);
}

XcbPresenter::~XcbPresenter() {
    if (gc_) {
        auto* c = static_cast<xcb_connection_t*>(connection_);
        xcb_free_gc(c, gc_);
        xcb_flush(c);
    }
}

void XcbPresenter::present(const Image& image, const Rect& rect) {
    const Rect r = intersect(rect, Rect{0, 0, image.width(), image.height()});
    if (!gc_ || r.empty()) return;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    // With a limit of 262116 bytes and a width of 1920, a row is 7680 bytes and 34 rows fit, so
    // 1080 rows go out as 31 bands of 34 and one of 26. The minimum of 1 keeps the loop advancing.
    const int rowsPerRequest = std::max(1, int(maxRequestBytes_ / (std::uint32_t(r.width) * 4)));
    for (int top = r.y; top < r.y + r.height; top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, r.y + r.height - top);
        // PutImage takes rows of exactly the rectangle's width.
        rows_.resize(std::size_t(r.width) * rows);
        for (int y = 0; y < rows; ++y)
            std::memcpy(&rows_[std::size_t(y) * r.width], image.row(top + y) + r.x, std::size_t(r.width) * 4);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(r.width), std::uint16_t(rows),
                      std::int16_t(r.x), std::int16_t(top), 0, 24, std::uint32_t(rows_.size() * 4),
                      reinterpret_cast<const std::uint8_t*>(rows_.data()));
    }
    xcb_flush(c);
}

}  // namespace cindrel::qt
