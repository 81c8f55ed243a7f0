#pragma once
// Shows a rectangle of the back image in the saver window straight through
// Qt's own X connection.
//
// Implements:
// - one PutImage of the rectangle's rows (split to fit the server's request
//   limit), flushed at once; on Qt's connection, so it is ordered with Qt's own
//   painting of the same window (the first show and any expose);
// - only where the window's pixels are the back image's words as they are:
//   depth 24 TrueColor with 8-bit red, green, blue at 16, 8, 0, 32 bits per
//   pixel, in the host's byte order; otherwise usable() is false and the
//   window repaints through Qt.
// A widget repaint costs about twice the processor time per step, most of it
// in the painter and backing-store bookkeeping for a 20 x 20 rectangle.
#include <cstdint>
#include <vector>

#include "saver/image.h"

namespace cindrel::qt {

class XcbPresenter {
public:
    // `window`: the native id of the mapped saver window.
    explicit XcbPresenter(std::uintptr_t window);
    XcbPresenter(const XcbPresenter&) = delete;
    XcbPresenter& operator=(const XcbPresenter&) = delete;
    ~XcbPresenter();

    bool usable() const { return gc_ != 0; }
    // Sends `rect` of `image` (clipped to it) to the window at the same place.
    void present(const Image& image, const Rect& rect);

private:
    void* connection_ = nullptr;  // xcb_connection_t, kept out of this header
    std::uint32_t window_ = 0, gc_ = 0;
    std::uint32_t maxRequestBytes_ = 0;
    std::vector<Pixel> rows_;
};

}  // namespace cindrel::qt
