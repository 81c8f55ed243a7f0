#include "x11_hack_window.h"

#include <sched.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/frame_pacer.h"
#include "services/posix/termination.h"
#include "core/saver/built_in_picture.h"
#include "core/saver/picture_scaling.h"
#include "services/xscreensaver/picture_file.h"
#include "x11_event_wait.h"
#include "services/xscreensaver/xscreensaver_prefs.h"
#include "xcb_presenter.h"
#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

class HackWindow final : public SaverWindow {
public:
    HackWindow(SaverInput& input, const X11Connection& connection, std::uint32_t window)
        : input_(input),
          connection_(connection.get()),
          wait_(
              connection_, [this](const xcb_generic_event_t& event) { handle(event); },
              [this] { return destroyed_ || !exposed_.empty() || resized_; }) {
        root_ = window == 0;
        rootWindow_ = connection.root();
        window_ = root_ ? rootWindow_ : window;
        xcb_connection_t* c = connection_;
        // The window's questions in one round trip, and the user's image
        // settings read while the server answers.
        const PixelFormatQuestion asked = askPixelFormat(c, window_);
        const xcb_get_property_cookie_t wmClass =
            xcb_get_property(c, 0, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
        xcb_flush(c);
        choice_ = xscreensaver::hackPicture();
        const auto attributes = reply(xcb_get_window_attributes_reply(c, asked.attributes, nullptr));
        const auto geometry = reply(xcb_get_geometry_reply(c, asked.geometry, nullptr));
        const auto classProperty = reply(xcb_get_property_reply(c, wmClass, nullptr));
        if (!geometry && wait_.broken()) throw ConnectionLost();
        if (!geometry) {
            char text[64];
            std::snprintf(text, sizeof text, "there is no window 0x%x", unsigned(window_));
            throw std::runtime_error(text);
        }
        // GetGeometry answers for a pixmap too; only a window of the
        // presenter's pixels can be drawn in, and nothing of it is touched otherwise.
        const bool drawable = attributes && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT &&
                              pixelFormat(xcb_get_setup(c), geometry->depth, attributes->visual);
        if (!drawable) {
            if (wait_.broken()) throw ConnectionLost();
            char text[128];
            if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                std::snprintf(text, sizeof text, "0x%x is not a window that can be drawn in", unsigned(window_));
            else
                std::snprintf(text, sizeof text, "window 0x%x is not %s (depth %d): cannot draw in it",
                              unsigned(window_), kDrawableVisuals, int(geometry->depth));
            throw std::runtime_error(text);
        }
        width_ = geometry->width;
        height_ = geometry->height;
        depth_ = geometry->depth;
        // The root is never destroyed, and its exposes are the desktop's to repaint.
        if (!root_) {
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection_);
            selected_ = true;
            daemonsWindow_ = ownedByDaemon(classProperty.get());
        }
    }

    ~HackWindow() override {
        // Only what this process made goes: a daemon's window stays as it is,
        // the daemon takes it down.
        presenter_.reset();
        // On the root, run by hand, nobody else would: the last frame would
        // stay on the desktop until something repainted it. Clearing paints
        // the root's own background, and the exposures ask a desktop that
        // draws on the root (a file manager's icons) to draw itself again.
        // The round trip sees the clear done before the connection closes.
        if (root_ && !wait_.broken()) {
            xcb_clear_area(connection_, 1, rootWindow_, 0, 0, 0, 0);
            std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        }
        if (selected_ && !destroyed_) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &none);
            xcb_flush(connection_);
        }
    }

    void coverScreen() override {
        presenter_ = std::make_unique<XcbPresenter>(connection_, window_, width_, height_);
        if (presenter_->usable()) {
            viewPresenter();
            return;
        }
        // The server gone meanwhile: the first yield ends the run, and the end says why.
        if (!wait_.broken())
            std::fprintf(stderr, "cindrel: window 0x%x is not %s; nothing is drawn\n", unsigned(window_),
                         kDrawableVisuals);
        presenter_.reset();
        undrawn_ = Image(width_, height_);
        back_ = Image::view(undrawn_.row(0), width_, height_, undrawn_.stride());
    }

    // The presenter's own memory (a segment shared with the server where it
    // can be), seen through one Image that the core holds on to; a new size
    // points it at new memory.
    Image& backImage() override { return back_; }

    // What the user's image settings choose; the built-in picture where they
    // allow nothing or nothing came of what they allow.
    void snapshotDesktop() override {
        if (!presenter_) return;
        if (choice_.source == PictureChoice::Source::Desktop && desktopPicture()) return;
        if (choice_.source == PictureChoice::Source::Folder && folderPicture(choice_.folder)) return;
        showBuiltInPicture();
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
        if (resized_) resize();
        // Uncovered parts (the unlock dialog gone, say) get the back image again,
        // not the window's black background.
        presentNow(exposed_);
        exposed_.clear();
        if (posix::terminationRequested() || destroyed_ || wait_.broken()) input_.endRequested();
        // A few times a second: one round trip, and the end within a quarter second.
        if (daemonsWindow_ && ++steps_ % kStatusEverySteps == 0 && !daemonBlanking()) input_.endRequested();
    }

private:
    void handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
            case XCB_DESTROY_NOTIFY:
                if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_) destroyed_ = true;
                break;
            case XCB_CONFIGURE_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
                if (e.window == window_ && (e.width != width_ || e.height != height_)) {
                    width_ = e.width, height_ = e.height;
                    resized_ = true;
                }
                break;
            }
            case XCB_EXPOSE: {
                const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
                if (e.window == window_) exposed_.push_back(Rect{e.x, e.y, e.width, e.height});
                break;
            }
        }
    }

    void viewPresenter() {
        Image& image = presenter_->image();
        back_ = Image::view(image.row(0), image.width(), image.height(), image.stride());
    }

    // The window took a new size: the picture as it is now (smear and ash
    // included) scaled to it, in a presenter of that size, shown whole. The
    // ball goes on from where it is; a pass that finds itself outside ends
    // as it leaves the old size.
    void resize() {
        resized_ = false;
        if (!presenter_ || destroyed_) return;
        auto resized = std::make_unique<XcbPresenter>(connection_, window_, width_, height_);
        if (!resized->usable()) return;
        scaleInto(presenter_->image(), resized->image());
        presenter_ = std::move(resized);
        viewPresenter();
        shown_ = true;
        const Rect whole{0, 0, width_, height_};
        presentNow({&whole, 1});
    }

    void presentNow(std::span<const Rect> changed) {
        if (presenter_ && !destroyed_ && !changed.empty()) presenter_->present(changed);
    }

    // The daemon's screenshot, or the root's own contents (the desktop); a
    // window of someone else's without a screenshot (MATE's, XFCE's) holds
    // no picture of the desktop, only black: false.
    bool desktopPicture() {
        int width = 0, height = 0, depth = 0;
        const xcb_pixmap_t pixmap = daemonScreenshot(width, height, depth);
        if (!pixmap) {
            if (!root_) return false;
            presenter_->snapshot(window_, 0, 0);
        } else if (width == width_ && height == height_ && depth == depth_) {
            // The daemon's window is up already: the picture goes into it first,
            // by the server alone, and the back image is read from it after.
            presenter_->showDrawable(pixmap);
            shown_ = true;
            presenter_->snapshot(pixmap, 0, 0);
        } else {
            // A picture more than twice the window's size each way is first
            // thinned to that (a 32767 x 32767 one would be 4 GiB whole).
            const int step = std::max(1, std::min(width / (2 * width_), height / (2 * height_)));
            Image picture(width / step, height / step);
            if (!readEveryNth(connection_, pixmap, width, step, picture)) return false;
            scaleInto(picture, presenter_->image());
        }
        return true;
    }

    // The built-in picture, drawn in bands by a few threads at once and each
    // band put in the window as soon as it is drawn, in order, the last with
    // the wait. Nearly all of what the first picture costs is first touches
    // of the segment's fresh pages: this process's (about 5 ms on one core at
    // 1920 x 1080, the drawing itself under 1 ms), which the kernel serves on
    // each thread's core apart, and the server's, as it first reads its own
    // mapping (about 3 ms of the first put, a tenth of that for the next),
    // which goes on while the later bands are drawn.
    void showBuiltInPicture() {
        Image& image = presenter_->image();
        const int bands = std::clamp(height_ / 64, 1, kPictureBands);
        const int threads = std::min(bands, usableCores(kMostDrawingThreads));
        const auto band = [this, bands](int i) {
            const int top = height_ * i / bands;
            return Rect{0, top, width_, height_ * (i + 1) / bands - top};
        };
        std::vector<std::atomic<int>> drawn(static_cast<std::size_t>(bands));
        const auto draw = [&](int first) {
            for (int i = first; i < bands; i += threads) {
                const Rect r = band(i);
                drawBuiltInPictureRows(image, r.y, r.y + r.height);
                drawn[std::size_t(i)].store(1, std::memory_order_release);
                drawn[std::size_t(i)].notify_one();
            }
        };
        std::vector<std::thread> drawers;
        for (int t = 0; t < threads; ++t) {
            try {
                drawers.emplace_back(draw, t);
            } catch (const std::system_error&) {
                draw(t);  // no thread to be had: its bands drawn here
            }
        }
        for (int i = 0; i < bands; ++i) {
            drawn[std::size_t(i)].wait(0, std::memory_order_acquire);
            const Rect r = band(i);
            if (i + 1 < bands)
                presenter_->presentAhead({&r, 1});
            else
                presenter_->present({&r, 1});
        }
        for (std::thread& t : drawers) t.join();
        shown_ = true;
    }

    // The cores this process may run on, at most `most`.
    static int usableCores(int most) {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
        return std::clamp(CPU_COUNT(&set), 1, most);
    }

    // A random picture from the user's folder, whole and centred on black, as
    // xscreensaver's image loader shows one; false when the folder has none
    // or the one picked cannot be read.
    bool folderPicture(const std::string& folder) {
        const std::optional<std::string> file = xscreensaver::randomPictureIn(folder);
        if (!file) return false;
        const std::optional<Image> picture = xscreensaver::readPictureFile(*file, width_, height_);
        if (!picture) return false;
        fitInto(*picture, presenter_->image());
        return true;
    }

    // The xscreensaver daemon's own window (WM_CLASS "xscreensaver"), not a
    // preview box nor another host's.
    bool ownedByDaemon(const xcb_get_property_reply_t* property) {
        if (!property || property->format != 8) return false;
        const char* text = static_cast<const char*>(xcb_get_property_value(property));
        const int length = xcb_get_property_value_length(property);
        return length >= 12 && std::strncmp(text, "xscreensaver", 12) == 0 && (length == 12 || text[12] == '\0');
    }

    // Whether the daemon still says the screen is blanked or locked: the first
    // word of the root's _SCREENSAVER_STATUS is then its BLANK or LOCK atom,
    // and 0 once it has unblanked. The daemon's SIGTERM reaches a hack through
    // its graphics process, which can miss it when it is still starting the
    // hack (seen under xscreensaver 6: the hack ran on until that process was
    // killed seconds later); the status is the daemon's own word.
    bool daemonBlanking() {
        xcb_connection_t* c = connection_;
        static constexpr char kName[] = "_SCREENSAVER_STATUS";
        if (statusAtom_ == XCB_ATOM_NONE) {
            const auto atom = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr));
            if (!atom || atom->atom == XCB_ATOM_NONE) return true;
            statusAtom_ = atom->atom;
        }
        const auto property = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, rootWindow_, statusAtom_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4) return true;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get())) != 0;
    }

    // The daemon's picture of the window's monitor: a PIXMAP of a depth the
    // presenter reads, format 32, one item.
    xcb_pixmap_t daemonScreenshot(int& width, int& height, int& depth) {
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
        if (!geometry || !pixelFormat(xcb_get_setup(c), geometry->depth, 0)) return 0;
        depth = geometry->depth;
        width = geometry->width;
        height = geometry->height;
        return pixmap;
    }

    SaverInput& input_;
    xcb_connection_t* connection_;
    FramePacer pacer_;
    X11EventWait wait_;
    xcb_window_t window_ = 0, rootWindow_ = 0;
    int width_ = 0, height_ = 0, depth_ = 0;
    static constexpr long long kStatusEverySteps = 15;
    static constexpr int kPictureBands = 16, kMostDrawingThreads = 3;
    bool root_ = false;
    PictureChoice choice_;  // the user's image settings, read at the start
    bool daemonsWindow_ = false;  // the xscreensaver daemon's own, whose status is watched
    xcb_atom_t statusAtom_ = XCB_ATOM_NONE;
    long long steps_ = 0;
    bool selected_ = false, destroyed_ = false;
    bool shown_ = false;  // the snapshot is in the window already
    bool resized_ = false;  // a ConfigureNotify gave the window a new size
    std::vector<Rect> exposed_;
    Image undrawn_;  // without a presenter: drawn into, never shown
    std::unique_ptr<XcbPresenter> presenter_;
    Image back_;  // a view of the presenter's image, or of undrawn_
};

}  // namespace

std::unique_ptr<SaverWindow> createHackWindow(SaverInput& input, const X11Connection& connection,
                                              std::uint32_t window) {
    return std::make_unique<HackWindow>(input, connection, window);
}

}  // namespace cindrel::x11
