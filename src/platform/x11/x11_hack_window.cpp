#include "x11_hack_window.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/posix/termination.h"
#include "x11_event_wait.h"
#include "xcb_presenter.h"
#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

// How much of each source pixel (from `first`, in order) one target pixel covers.
struct Span {
    int first = 0;
    std::vector<float> weights;  // summing to 1
};

std::vector<Span> spans(int source, int target) {
    std::vector<Span> result{std::size_t(target)};
    const double scale = double(source) / target;
    for (int t = 0; t < target; ++t) {
        const double begin = t * scale, end = std::max(begin + 1e-9, (t + 1) * scale);
        Span& span = result[std::size_t(t)];
        span.first = std::min(source - 1, int(begin));
        for (int s = span.first; s < source && s < end; ++s)
            span.weights.push_back(float((std::min(end, s + 1.0) - std::max(begin, double(s))) / (end - begin)));
    }
    return result;
}

// `source` scaled to `target`'s size: each target pixel the mean of the
// source area it covers, partly covered pixels in part, per channel (a
// picture made smaller keeps its lines instead of dropping them).
void scaleInto(const Image& source, Image& target) {
    const int sw = source.width(), sh = source.height(), tw = target.width(), th = target.height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
    const std::vector<Span> across = spans(sw, tw), down = spans(sh, th);
    // Rows first, into three channels of floats, then columns.
    std::vector<float> rows(std::size_t(tw) * std::size_t(sh) * 3);
    for (int y = 0; y < sh; ++y) {
        const Pixel* in = source.row(y);
        float* out = &rows[std::size_t(y) * std::size_t(tw) * 3];
        for (int x = 0; x < tw; ++x) {
            const Span& span = across[std::size_t(x)];
            float r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const Pixel p = in[span.first + int(k)];
                r += span.weights[k] * float((p >> 16) & 0xFF);
                g += span.weights[k] * float((p >> 8) & 0xFF);
                b += span.weights[k] * float(p & 0xFF);
            }
            out[3 * x] = r, out[3 * x + 1] = g, out[3 * x + 2] = b;
        }
    }
    const auto channel = [](float v) { return std::uint8_t(std::min(255.0f, v + 0.5f)); };
    for (int y = 0; y < th; ++y) {
        const Span& span = down[std::size_t(y)];
        Pixel* out = target.row(y);
        for (int x = 0; x < tw; ++x) {
            float r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const float* in = &rows[(std::size_t(span.first) + k) * std::size_t(tw) * 3 + std::size_t(x) * 3];
                r += span.weights[k] * in[0], g += span.weights[k] * in[1], b += span.weights[k] * in[2];
            }
            out[x] = rgb(channel(r), channel(g), channel(b));
        }
    }
}

class HackWindow final : public SaverWindow {
public:
    HackWindow(SaverInput& input, const X11Connection& connection, std::uint32_t window)
        : input_(input),
          connection_(connection.get()),
          wait_(
              connection_, [this](const xcb_generic_event_t& event) { handle(event); },
              [this] { return destroyed_ || !exposed_.empty(); }) {
        const bool root = window == 0;
        window_ = root ? connection.root() : window;
        const auto geometry =
            reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr));
        if (!geometry) {
            char text[64];
            std::snprintf(text, sizeof text, "there is no window 0x%x", unsigned(window_));
            throw std::runtime_error(text);
        }
        width_ = geometry->width;
        height_ = geometry->height;
        // The root is never destroyed, and its exposes are the desktop's to repaint.
        if (!root) {
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection_);
            selected_ = true;
        }
    }

    ~HackWindow() override {
        // Only what this process made goes: the window stays as it is.
        presenter_.reset();
        if (selected_ && !destroyed_) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &none);
            xcb_flush(connection_);
        }
    }

    void coverScreen() override {
        presenter_ = std::make_unique<XcbPresenter>(connection_, window_, width_, height_);
        if (presenter_->usable()) return;
        std::fprintf(stderr, "cindrel: window 0x%x is not 24-bit TrueColor; nothing is drawn\n", unsigned(window_));
        presenter_.reset();
        undrawn_ = Image(width_, height_);
    }

    // The presenter's own memory (a segment shared with the server where it can be).
    Image& backImage() override { return presenter_ ? presenter_->image() : undrawn_; }

    void snapshotDesktop() override {
        if (!presenter_) return;
        int width = 0, height = 0;
        const xcb_pixmap_t pixmap = daemonScreenshot(width, height);
        if (!pixmap) {
            presenter_->snapshot(window_, 0, 0);
        } else if (width == width_ && height == height_) {
            // The daemon's window is up already: the picture goes into it first,
            // by the server alone, and the back image is read from it after.
            presenter_->showDrawable(pixmap);
            shown_ = true;
            presenter_->snapshot(pixmap, 0, 0);
        } else {
            Image picture(width, height);
            if (readPixels(connection_, pixmap, 0, 0, picture)) scaleInto(picture, presenter_->image());
        }
    }

    void show() override {
        if (shown_) return;
        const Rect whole{0, 0, width_, height_};
        presentNow({&whole, 1});
    }

    void present(std::span<const Rect> changed) override { presentNow(changed); }

    // Paced at the saver's 60 steps a second, as its own window is.
    void yield() override {
        wait_.pace(pacer_);
        // Uncovered parts (the unlock dialog gone, say) get the back image again,
        // not the window's black background.
        presentNow(exposed_);
        exposed_.clear();
        if (posix::terminationRequested() || destroyed_ || wait_.broken()) input_.endRequested();
    }

private:
    void handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
            case XCB_DESTROY_NOTIFY:
                if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_) destroyed_ = true;
                break;
            case XCB_EXPOSE: {
                const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
                if (e.window == window_) exposed_.push_back(Rect{e.x, e.y, e.width, e.height});
                break;
            }
        }
    }

    void presentNow(std::span<const Rect> changed) {
        if (presenter_ && !destroyed_ && !changed.empty()) presenter_->present(changed);
    }

    // The daemon's picture of the window's monitor: a 24-bit PIXMAP, format 32, one item.
    xcb_pixmap_t daemonScreenshot(int& width, int& height) {
        xcb_connection_t* c = connection_;
        static constexpr char kName[] = "_SCREENSAVER_SCREENSHOT";
        const auto atom = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE) return 0;
        const auto property = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window_, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!property || property->type != XCB_ATOM_PIXMAP || property->format != 32 ||
            xcb_get_property_value_length(property.get()) < 4)
            return 0;
        const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
        const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
        if (!geometry || geometry->depth != 24) return 0;
        width = geometry->width;
        height = geometry->height;
        return pixmap;
    }

    SaverInput& input_;
    xcb_connection_t* connection_;
    FramePacer pacer_;
    X11EventWait wait_;
    xcb_window_t window_ = 0;
    int width_ = 0, height_ = 0;
    bool selected_ = false, destroyed_ = false;
    bool shown_ = false;  // the snapshot is in the window already
    std::vector<Rect> exposed_;
    Image undrawn_;  // without a presenter: drawn into, never shown
    std::unique_ptr<XcbPresenter> presenter_;
};

}  // namespace

std::unique_ptr<SaverWindow> createHackWindow(SaverInput& input, const X11Connection& connection,
                                              std::uint32_t window) {
    return std::make_unique<HackWindow>(input, connection, window);
}

}  // namespace cindrel::x11
