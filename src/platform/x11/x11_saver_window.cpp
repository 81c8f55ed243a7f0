#include "x11_saver_window.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frame_pacer.h"
#include "platform/input_queue.h"
#include "services/posix/termination.h"
#include "product.h"
#include "x11_event_wait.h"
#include "x11_input_grab.h"
#include "x11_saver_claim.h"
#include "xcb_presenter.h"
#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

// A cursor of one transparent pixel. A new pixmap's contents are undefined
// (a server may hand out memory used before), so its pixel is cleared first:
// a mask of 0 shows nothing, whatever the source.
xcb_cursor_t blankCursor(xcb_connection_t* c, xcb_window_t root) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t zero = 0;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &zero);
    const xcb_rectangle_t pixel{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &pixel);
    xcb_free_gc(c, gc);
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_pixmap(c, pixmap);
    return cursor;
}

// The title's two atoms, asked with the root's size when the window is made.
struct TitleAtoms {
    xcb_intern_atom_cookie_t utf8, name;
};

TitleAtoms askTitleAtoms(xcb_connection_t* c) {
    static constexpr char kUtf8[] = "UTF8_STRING", kNetName[] = "_NET_WM_NAME";
    return {xcb_intern_atom(c, 0, sizeof kUtf8 - 1, kUtf8), xcb_intern_atom(c, 0, sizeof kNetName - 1, kNetName)};
}

void setTitle(xcb_connection_t* c, xcb_window_t window, const TitleAtoms& asked) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(kProductName.size()), kProductName.data());
    const auto utf8 = reply(xcb_intern_atom_reply(c, asked.utf8, nullptr));
    const auto name = reply(xcb_intern_atom_reply(c, asked.name, nullptr));
    if (utf8 && name)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name->atom, utf8->atom, 8,
                            std::uint32_t(kProductName.size()), kProductName.data());
}

class X11SaverWindow final : public SaverWindow {
public:
    X11SaverWindow(SaverInput& input, const X11Connection& connection, bool hideCursor)
        : input_(input),
          connection_(connection.get()),
          root_(connection.root()),
          width_(connection.screen().width_in_pixels),
          height_(connection.screen().height_in_pixels),
          hideCursor_(hideCursor),
          wait_(
              connection_, [this](const xcb_generic_event_t& event) { handle(event); },
              [this] { return !queue_.empty(); }),
          // The root window's area (every monitor, in device pixels) and the
          // title's atoms: asked now, so that they travel with the claim's
          // questions (X11Platform makes the window before it claims the display).
          rootAsked_(xcb_get_geometry(connection_, root_)),
          atoms_(askTitleAtoms(connection_)) {}

    ~X11SaverWindow() override {
        if (!windowMade()) {
            xcb_discard_reply(connection_, rootAsked_.sequence);
            xcb_discard_reply(connection_, atoms_.utf8.sequence);
            xcb_discard_reply(connection_, atoms_.name.sequence);
        }
        grab_.reset();
        if (watchingRoot_) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &none);
        }
        if (window_) {
            xcb_unmap_window(connection_, window_);
            xcb_destroy_window(connection_, window_);
        }
        if (cursor_) xcb_free_cursor(connection_, cursor_);
        // Frees the shared segment after a round trip, so the unmap has reached the server.
        presenter_.reset();
        xcb_flush(connection_);
    }

    // Made when the window is (createSaverWindow), in the claim's round trips.
    void coverScreen() override {
        if (windowMade()) return;
        xcb_connection_t* c = connection_;
        window_ = xcb_generate_id(c);
        const auto geometry = reply(xcb_get_geometry_reply(c, rootAsked_, nullptr));
        if (geometry) width_ = geometry->width, height_ = geometry->height;
        if (hideCursor_) cursor_ = blankCursor(c, root_);
        const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                     XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE |
                                     XCB_EVENT_MASK_VISIBILITY_CHANGE;
        // In the order of the value mask's bits: no background (it shows what
        // was there until the first put), override-redirect, events, cursor.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, events, cursor_};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, std::uint16_t(width_),
                          std::uint16_t(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                              (cursor_ ? XCB_CW_CURSOR : 0),
                          values);
        setTitle(c, window_, atoms_);
        presenter_ = std::make_unique<XcbPresenter>(c, window_, width_, height_);
        if (presenter_->usable()) {
            back_ = Image::view(presenter_->image().row(0), width_, height_, presenter_->image().stride());
            return;
        }
        // The server gone meanwhile: the first yield ends the run, and the end says why.
        if (!xcb_connection_has_error(c))
            std::fprintf(stderr, "cindrel: the screen is not %s; nothing is drawn\n", kDrawableVisuals);
        presenter_.reset();
        undrawn_ = Image(width_, height_);
        back_ = Image::view(undrawn_.row(0), width_, height_, undrawn_.stride());
    }

    Image& backImage() override { return back_; }

    void snapshotDesktop() override {
        if (presenter_) presenter_->snapshot(root_, 0, 0);
    }

    void show() override {
        // Siblings mapped or restacked: any of them may now lie above the saver.
        // Many clients may listen to the root's structure; only redirecting it is exclusive.
        // The root's own structure: its size, which changes with the monitors.
        const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEvents);
        watchingRoot_ = true;
        watchMonitors();
        xcb_map_window(connection_, window_);
        // Asked before the put's round trip, which brings their answers too.
        const xcb_query_pointer_cookie_t pointerAsked = xcb_query_pointer(connection_, window_);
        // Keyboard and pointer, asked for again at every yield until held.
        grab_ = std::make_unique<X11InputGrab>(connection_, window_);
        if (presenter_) {
            // The first picture: one put from the back image's own memory,
            // ordered after the map on the same connection; the map's own
            // expose then has nothing left to show.
            const Rect whole{0, 0, back_.width(), back_.height()};
            presenter_->present({&whole, 1});
        }
        // As Windows does for a window that appears under the pointer; it is
        // queued first, so it anchors before any movement seen while grabbing.
        const auto pointer = reply(xcb_query_pointer_reply(connection_, pointerAsked, nullptr));
        if (pointer && pointer->same_screen) queue_.push({InputEvent::Kind::Move, pointer->win_x, pointer->win_y});
        grab_->answer();
    }

    void present(std::span<const Rect> changed) override {
        if (presenter_) presenter_->present(changed);
    }

    void yield() override {
        wait_.pace(pacer_);
        if (posix::terminationRequested() || wait_.broken()) queue_.push({InputEvent::Kind::End});
        if (covered_ && !wait_.broken()) raise();
        if (grab_ && !wait_.broken() && !grab_->retry()) {
            grab_.reset();
            std::fputs("cindrel: another program holds the keyboard, so the saver cannot cover the screen\n", stderr);
            queue_.push({InputEvent::Kind::InputLost});
        }
        queue_.deliver(input_);
    }

private:
    bool windowMade() const { return window_ != 0; }

    void handle(const xcb_generic_event_t& event) {
        const int type = event.response_type & 0x7F;
        if (randrEvents_ && type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) layoutChanged();
        switch (type) {
            case XCB_KEY_PRESS: queue_.push({InputEvent::Kind::Key}); break;
            case XCB_BUTTON_PRESS: queue_.push({InputEvent::Kind::Click}); break;
            case XCB_MOTION_NOTIFY: {
                const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
                if (motion.same_screen) queue_.push({InputEvent::Kind::Move, motion.event_x, motion.event_y});
                break;
            }
            case XCB_EXPOSE:
                if (presenter_) presenter_->expose(&event);
                break;
            case XCB_VISIBILITY_NOTIFY: {
                const auto& visibility = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
                if (visibility.window == window_ && visibility.state != XCB_VISIBILITY_UNOBSCURED) covered_ = true;
                break;
            }
            // Another top-level window shown or restacked: it may be above us
            // before the server says we are covered (a window of the same
            // picture does not change what we see, yet it would take input
            // focus from view).
            case XCB_MAP_NOTIFY: {
                const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
                if (map.event == root_ && map.window != window_) covered_ = true;
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
                // The root resized: without RandR's word, the only sign of a new
                // screen size. (A declared monitor sends it too, at the same size.)
                if (configure.window == root_ && (configure.width != width_ || configure.height != height_))
                    layoutChanged();
                else if (configure.event == root_ && configure.window != window_)
                    covered_ = true;
                break;
            }
        }
    }

    // RandR's screen change: a monitor added, taken away, moved, resized or
    // turned (the server says so for any change of its outputs and CRTCs).
    void watchMonitors() {
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
        if (!randr || !randr->present) return;
        randrEvents_ = randr->first_event;
        xcb_randr_select_input(connection_, window_, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    }
    // Reported once: the core ends the run at it.
    void layoutChanged() {
        if (layoutSeen_) return;
        layoutSeen_ = true;
        queue_.push({InputEvent::Kind::Layout});
    }

    // Back above every sibling, as xscreensaver's daemon does: the grabs keep
    // the input, this keeps what the user sees the saver. Once a step at most,
    // so two windows that both insist on the top cost one request a frame.
    void raise() {
        covered_ = false;
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(connection_);
    }

    SaverInput& input_;
    xcb_connection_t* connection_;
    xcb_window_t root_;
    int width_, height_;
    bool hideCursor_;
    xcb_window_t window_ = 0;
    xcb_cursor_t cursor_ = 0;
    bool watchingRoot_ = false;
    bool covered_ = false;  // something may be above the window: raised at the next step
    int randrEvents_ = 0;   // RandR's first event code; 0 without the extension
    bool layoutSeen_ = false;
    InputQueue queue_;
    X11EventWait wait_;
    FramePacer pacer_;
    std::unique_ptr<X11InputGrab> grab_;
    xcb_get_geometry_cookie_t rootAsked_;
    TitleAtoms atoms_;
    std::unique_ptr<XcbPresenter> presenter_;
    Image undrawn_;  // without a presenter: drawn into, never shown
    Image back_;
};

}  // namespace

std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input, const X11Connection& connection, bool hideCursor,
                                               X11SaverClaim& claim) {
    // The window's questions travel with the claim's: the root's size and the
    // title's atoms with the owner's, the window's format and the segment's
    // attach with the claim's check. Nothing is mapped before the claim holds.
    auto window = std::make_unique<X11SaverWindow>(input, connection, hideCursor);
    if (!claim.claim()) return nullptr;
    window->coverScreen();
    if (!claim.held()) return nullptr;
    return window;
}

}  // namespace cindrel::x11
