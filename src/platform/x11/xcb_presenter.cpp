#include "xcb_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

// Below this many pixels a rectangle goes by PutImage: copying 800 pixels
// into the request costs less than the round trip a shared put needs.
constexpr long long kSharedPutPixels = 64 * 64;

}  // namespace

PixelFormatQuestion askPixelFormat(xcb_connection_t* c, std::uint32_t window) {
    return {xcb_get_window_attributes(c, window), xcb_get_geometry(c, window)};
}

std::optional<PixelFormat> answer(xcb_connection_t* c, const PixelFormatQuestion& question, xcb_window_t* root) {
    const auto attributes = reply(xcb_get_window_attributes_reply(c, question.attributes, nullptr));
    const auto geometry = reply(xcb_get_geometry_reply(c, question.geometry, nullptr));
    if (!attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) return std::nullopt;
    if (root) *root = geometry->root;
    return pixelFormat(xcb_get_setup(c), geometry->depth, attributes->visual);
}

std::optional<PixelFormat> windowPixelFormat(xcb_connection_t* c, xcb_window_t window, xcb_window_t* root) {
    return answer(c, askPixelFormat(c, window), root);
}

XcbPresenter::XcbPresenter(xcb_connection_t* c, std::uint32_t window, int width, int height,
                           Transport transport) {
    if (!c || window == 0 || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * sizeof(Pixel);
    // The segment is attached before the window's format is known, and the
    // attach sent ahead of the format's question, so that one round trip
    // answers both; a format that cannot share it (below) gives it back.
    const xcb_query_extension_reply_t* shm =
        transport == Transport::Auto ? xcb_get_extension_data(c, &xcb_shm_id) : nullptr;
    std::optional<xcb_void_cookie_t> attach;
    xcb_shm_seg_t segment = 0;
    void* memory = nullptr;
    if (shm && shm->present) {
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        memory = id >= 0 ? shmat(id, nullptr, 0) : nullptr;
        if (memory == reinterpret_cast<void*>(-1)) memory = nullptr;
        if (memory) {
            segment = xcb_generate_id(c);
            attach = xcb_shm_attach_checked(c, segment, id, 0);
        }
        // Freed by the system once both sides detach, even if this process dies.
        if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    }
    xcb_window_t root = 0;
    const std::optional<PixelFormat> format = answer(c, askPixelFormat(c, window), &root);
    // Fails for a server on another machine; then the plain socket serves.
    if (xcb_generic_error_t* error = attach ? xcb_request_check(c, *attach) : nullptr) {
        std::free(error);
        attach.reset();
    }
    // Only words the window takes as they are can be shared; other formats
    // are converted on the way, from the process's own memory.
    if (attach && (!format || !format->sameAsWords())) {
        // The server's mapping is its own: this process's may go at once.
        xcb_shm_detach(c, segment);
        attach.reset();
    }
    if (!attach && memory) shmdt(memory);
    if (!format) return;
    format_ = *format;
    connection_ = c;
    window_ = window;
    root_ = root;
    if (attach) {
        segment_ = segment;
        sharedMemory_ = memory;
        image_ = Image::view(static_cast<Pixel*>(sharedMemory_), width, height, width);
    } else {
        // Left unfilled: the snapshot writes every pixel.
        owned_.reset(new Pixel[std::size_t(width) * std::size_t(height)]);
        image_ = Image::view(owned_.get(), width, height, width);
    }

    // In bytes, less the request's own header.
    maxRequestBytes_ = xcb_get_maximum_request_length(c) * 4 - sizeof(xcb_put_image_request_t);
    gc_ = xcb_generate_id(c);
    xcb_create_gc(c, gc_, window_, 0, nullptr);
}

XcbPresenter::~XcbPresenter() {
    if (!connection_) return;
    if (gc_) xcb_free_gc(connection_, gc_);
    if (segment_) xcb_shm_detach(connection_, segment_);
    // The server has let go of the segment before it is unmapped here.
    sync();
    if (sharedMemory_) shmdt(sharedMemory_);
}

void XcbPresenter::sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

// Setting the pad byte would touch every page of the image (8 MB at
// 1920 x 1080) in this process, at start-up, for nothing.
void XcbPresenter::snapshot(std::uint32_t drawable, int x, int y) {
    if (!gc_) return;
    xcb_connection_t* c = connection_;
    if (segment_) {
        std::free(xcb_shm_get_image_reply(
            c, xcb_shm_get_image(c, drawable, std::int16_t(x), std::int16_t(y), std::uint16_t(image_.width()),
                                 std::uint16_t(image_.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
            nullptr));
        return;
    }
    readPixels(c, drawable, x, y, image_);
}

void XcbPresenter::showDrawable(std::uint32_t drawable) {
    if (!gc_) return;
    xcb_copy_area(connection_, drawable, window_, gc_, 0, 0, 0, 0, std::uint16_t(image_.width()),
                  std::uint16_t(image_.height()));
    xcb_flush(connection_);
}

bool readPixels(xcb_connection_t* c, std::uint32_t drawable, int x, int y, Image& target) {
    const int width = target.width(), height = target.height();
    if (width <= 0 || height <= 0) return true;
    // In bands, so the reply held at once stays small beside the back image;
    // the format is the first band's (the drawable's depth and visual).
    std::optional<PixelFormat> format;
    const int band = int(std::max<std::size_t>(1, (std::size_t(1) << 20) / (std::size_t(width) * sizeof(Pixel))));
    bool all = true;
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        const Reply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(x),
                                              std::int16_t(y + top), std::uint16_t(width), std::uint16_t(rows),
                                              ~0u),
                                nullptr),
            &std::free);
        if (reply && !format) format = pixelFormat(xcb_get_setup(c), reply->depth, reply->visual);
        const std::size_t rowBytes = format ? format->rowBytes(width) : 0;
        if (!reply || !format || format->depth != reply->depth || xcb_get_image_data_length(reply.get()) < 0 ||
            std::size_t(xcb_get_image_data_length(reply.get())) < std::size_t(rows) * rowBytes) {
            // A drawable of no format the presenter reads: none of its bands will do.
            if (reply && !format) return false;
            all = false;
            continue;
        }
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        for (int row = 0; row < rows; ++row) {
            const std::uint8_t* from = data + std::size_t(row) * rowBytes;
            if (format->sameAsWords())
                std::memcpy(target.row(top + row), from, std::size_t(width) * sizeof(Pixel));
            else
                format->toWords(from, target.row(top + row), width);
        }
    }
    return all;
}

bool readEveryNth(xcb_connection_t* c, std::uint32_t drawable, int width, int step, Image& target) {
    if (step <= 1) return readPixels(c, drawable, 0, 0, target);
    Image line(width, 1);
    bool all = true;
    for (int y = 0; y < target.height(); ++y) {
        if (!readPixels(c, drawable, 0, y * step, line)) all = false;
        Pixel* row = target.row(y);
        for (int x = 0; x < target.width(); ++x) row[x] = line.at(x * step, 0);
    }
    return all;
}

void XcbPresenter::present(std::span<const Rect> rects) {
    if (!gc_) return;
    if (send(rects))
        sync();
    else
        xcb_flush(connection_);
}

void XcbPresenter::presentAhead(std::span<const Rect> rects) {
    if (!gc_) return;
    send(rects);
    xcb_flush(connection_);
}

// The requests for these rectangles; whether one of them was a shared put.
bool XcbPresenter::send(std::span<const Rect> rects) {
    bool sharedPut = false;
    const Rect whole{0, 0, image_.width(), image_.height()};
    for (const Rect& rect : rects) {
        const Rect r = intersect(rect, whole);
        if (r.empty()) continue;
        if (r == whole) {
            wholePut_ = true;
            wholePutSequence_ = std::uint16_t(xcb_no_operation(connection_).sequence);
        }
        if (segment_ && (long long)r.width * r.height >= kSharedPutPixels) {
            xcb_shm_put_image(connection_, window_, gc_, std::uint16_t(image_.width()),
                              std::uint16_t(image_.height()), std::uint16_t(r.x), std::uint16_t(r.y),
                              std::uint16_t(r.width), std::uint16_t(r.height), std::int16_t(r.x),
                              std::int16_t(r.y), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
            sharedPut = true;
        } else {
            putRows(r);
        }
    }
    return sharedPut;
}

bool XcbPresenter::expose(const xcb_generic_event_t* event) {
    if (!gc_ || (event->response_type & 0x7F) != XCB_EXPOSE) return false;
    const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
    if (e->window != window_) return false;
    // The event carries the sequence of the last request processed before it;
    // one from before the whole put (it is marked by the request just ahead of
    // it) shows pixels the put has drawn since.
    if (wholePut_ && std::int16_t(std::uint16_t(e->sequence - wholePutSequence_)) <= 0) return true;
    const Rect r{e->x, e->y, e->width, e->height};
    present({&r, 1});
    return true;
}

void XcbPresenter::putRows(const Rect& r) {
    // PutImage takes rows of exactly the rectangle's width, each padded as the server pads them.
    const std::size_t rowBytes = format_.rowBytes(r.width);
    const bool asTheyAre = format_.sameAsWords();
    const int rowsPerRequest = std::max(1, int(maxRequestBytes_ / rowBytes));
    for (int top = r.y; top < r.y + r.height; top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, r.y + r.height - top);
        rows_.resize(rowBytes * std::size_t(rows));
        for (int y = 0; y < rows; ++y) {
            std::uint8_t* to = rows_.data() + rowBytes * std::size_t(y);
            if (asTheyAre)
                std::memcpy(to, image_.row(top + y) + r.x, std::size_t(r.width) * sizeof(Pixel));
            else
                format_.fromWords(image_.row(top + y) + r.x, to, r.width);
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(r.width),
                      std::uint16_t(rows), std::int16_t(r.x), std::int16_t(top), 0, std::uint8_t(format_.depth),
                      std::uint32_t(rows_.size()), rows_.data());
    }
}

}  // namespace cindrel::x11
