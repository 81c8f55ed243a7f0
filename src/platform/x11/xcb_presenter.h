#pragma once
// The back image of an X window and the requests that fill it and show it,
// straight on an xcb connection; any window class can use it (the saver's own
// window, or a window another program gives us).
//
// Implements:
// - the back image in one MIT-SHM segment that the X server reads and writes
//   directly, where the window's pixels are the back image's words as they
//   are (depth 24 TrueColor, 8-bit red, green, blue at 16, 8, 0, 32 bits per
//   pixel, the host's byte order); in the process's own memory where the
//   extension is missing or the server is on another machine
//   (Transport::Plain, or the attach fails), or where the window's pixels
//   differ (depth 16, depth 32, the other byte order): those go through
//   PixelFormat on the way in and out; any other window: usable() is false;
// - snapshot: a drawable's pixels (the root, children included, for the
//   desktop; a window; a pixmap the daemon left) straight into the back image:
//   one ShmGetImage, or GetImage in bands of rows on the plain socket (the
//   one pixel reader, readPixels); nothing is filled first, and the pad byte
//   of each pixel is left as the server gives it in the shared segment;
// - present: the listed rectangles in one flush; a large one (the first full
//   picture, an expose) as one ShmPutImage followed by a round trip, so the
//   server has read it before the core draws again; small ones (a step's
//   ball rectangles), and all of them without the segment, as PutImage of
//   their rows, in requests within the server's maximum length;
// - presentAhead: the same requests without the wait, for a picture put in
//   bands as they are drawn, the last band by present();
// - expose: repaints what an X Expose of the window asks for, unless a put of
//   the whole image was processed after the event (a window mapped with no
//   background and put at once needs nothing more).
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "pixel_format.h"
#include "platform/image.h"

namespace cindrel::x11 {

class XcbPresenter {
public:
    enum class Transport { Auto, Plain };

    // `window`: a window of `connection`; the back image is width x height.
    XcbPresenter(xcb_connection_t* connection, std::uint32_t window, int width, int height,
                 Transport transport = Transport::Auto);
    XcbPresenter(const XcbPresenter&) = delete;
    XcbPresenter& operator=(const XcbPresenter&) = delete;
    ~XcbPresenter();

    bool usable() const { return gc_ != 0; }
    // Whether the back image lives in a segment shared with the X server.
    bool shared() const { return segment_ != 0; }
    Image& image() { return image_; }

    // Copies the pixels at (x, y) of `drawable` (as deep as the window, of
    // this screen) into the whole back image.
    void snapshot(std::uint32_t drawable, int x, int y);
    // Shows the pixels of `drawable` (as deep as the window, of this screen, the back
    // image's size) in the window at once, copied by the server alone.
    void showDrawable(std::uint32_t drawable);
    // The root window of the window's screen.
    std::uint32_t root() const { return root_; }
    // Sends these rectangles of the back image (each clipped to it) to the window at the same place.
    void present(std::span<const Rect> rects);
    // The same, sent without waiting for the server to have read them: the
    // caller must not draw there again before a present() that follows
    // (whose wait covers these too).
    void presentAhead(std::span<const Rect> rects);
    // Handles an event read from the connection; returns whether it was an Expose of the window.
    bool expose(const xcb_generic_event_t* event);

private:
    bool send(std::span<const Rect> rects);
    void putRows(const Rect& r);
    void sync();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0, root_ = 0, gc_ = 0, segment_ = 0;
    std::uint32_t maxRequestBytes_ = 0;
    bool wholePut_ = false;
    std::uint16_t wholePutSequence_ = 0;  // the low bits, as events carry them
    void* sharedMemory_ = nullptr;
    std::unique_ptr<Pixel[]> owned_;  // the back image's memory without MIT-SHM
    Image image_;
    PixelFormat format_;  // the window's
    std::vector<std::uint8_t> rows_;
};

// The pixel format of `window` when it is an InputOutput window the
// presenter can draw in (see PixelFormat); its screen's root in `root` when given.
std::optional<PixelFormat> windowPixelFormat(xcb_connection_t* connection, std::uint32_t window,
                                             std::uint32_t* root = nullptr);

// The same in two halves, so the question travels with others and costs no
// round trip of its own: asked now, answered (waiting if need be) later.
struct PixelFormatQuestion {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
};
PixelFormatQuestion askPixelFormat(xcb_connection_t* connection, std::uint32_t window);
std::optional<PixelFormat> answer(xcb_connection_t* connection, const PixelFormatQuestion& question,
                                  std::uint32_t* root = nullptr);

// Reads width x height pixels of `drawable` at (x, y) into `target` at
// (0, 0), by GetImage in bands of rows, converted from the drawable's format
// where it is not the words' own; false when the server refused or the
// format is none the presenter draws. Taken as it is, the pad byte is left as
// the server sends it: a depth-24 window never shows it and the copy rules
// work on each byte alone, so it never reaches the screen.
bool readPixels(xcb_connection_t* connection, std::uint32_t drawable, int x, int y, Image& target);

// Reads every `step`-th pixel of every `step`-th row of `drawable`
// of `width` pixels a row into `target` (the drawable's size divided by
// `step`), a row at a time: a picture far larger than what it is shown in is
// never held whole, nor asked for whole. False when the server refused.
bool readEveryNth(xcb_connection_t* connection, std::uint32_t drawable, int width, int step, Image& target);

}  // namespace cindrel::x11
