#include "wayland_saver_window.h"

#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "core/saver/built_in_picture.h"
#include "platform/frame_pacer.h"
#include "platform/input_queue.h"
#include "services/posix/termination.h"
#include "output_geometry.h"
#include "wayland_connection.h"
#include "wayland_shm.h"
#include "viewporter-client.h"
#include "wayland_portal.h"
#include "wayland_snapshot.h"
#include "wlr-layer-shell-client.h"
#include "xdg-shell-client.h"

namespace cindrel::wayland {

namespace {

// Beyond this many waiting rectangles a list takes their union instead.
constexpr std::size_t kMostStale = 32;
// Presents to an output that has left its last frame callback unanswered
// this long find it off (powered down, or not repainted): nothing more is
// committed to it until it answers, and then one present a callback until
// one comes in time again.
constexpr int kUnansweredPresents = 6;
// An output that answers in time is asked for a callback at every fourth
// commit only: a step's requests are then its attach, its damage and its
// commit, and the callbacks still find an output that goes off within ten.
constexpr int kCommitsAFrame = 4;
// The longest a present waits for the compositor to let the other image go.
constexpr FramePacer::Time kMostReleaseWait = std::chrono::milliseconds(250);

// One output's surface.
struct Screen {
    Output* output = nullptr;
    Rect place;  // in the desktop, device pixels
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;         // the layer-shell path
    xdg_surface* shellSurface = nullptr;            // the portal path's
    xdg_toplevel* toplevel = nullptr;
    wp_viewport* viewport = nullptr;
    int logicalWidth = 0, logicalHeight = 0;  // as configured
    bool configured = false, closed = false;
    // Its part of each of the two desktop images, and whether the compositor
    // holds it (attached, not yet released).
    wl_buffer* buffers[2] = {nullptr, nullptr};
    bool held[2] = {false, false};
    int attached = -1;              // the image whose buffer was committed last
    int frameImage = -1;            // the image committed when `frame` was asked for
    bool keepsShown = false;        // the compositor kept a buffer it had painted until replaced
    std::vector<Rect> unshown;      // damage not yet committed, output-local
    wl_callback* frame = nullptr;   // asked for at a commit, not yet answered
    int unanswered = 0;             // presents since it was asked for
    int sinceFrame = kCommitsAFrame;  // commits since a callback was last asked for
    bool off = false;               // the last callback came late, or has not come
    bool due = false;               // commits its damage at this present
    std::unique_ptr<ShmMemory> clearMemory;  // the portal path's first buffer, clear
    wl_buffer* clear = nullptr;
    wl_callback* clearShown = nullptr;  // the clear buffer's frame callback, not yet answered
};

// The union may take in pixels that did not change, which costs some copying but loses no damage.
// The 33rd rectangle triggers it: {0, 0, 10, 10} and {90, 90, 10, 10} would unite to {0, 0, 100,
// 100}, and the list starts again from that one entry.
void addStale(std::vector<Rect>& list, const Rect& r) {
    list.push_back(r);
    if (list.size() <= kMostStale) return;
    Rect all = list.front();
    for (const Rect& s : list) all = unite(all, s);
    list.assign(1, all);
}

timespec toTimespec(FramePacer::Time t) {
    const long long ns = t.count();
    return {time_t(ns / 1'000'000'000LL), long(ns % 1'000'000'000LL)};
}

class WaylandSaverWindow final : public SaverWindow, private FramePacer::Waiter {
public:
    WaylandSaverWindow(Connection& connection, SaverInput& input, std::function<bool()> cursorHidden, bool portal)
        : connection_(connection), input_(input), cursorHidden_(std::move(cursorHidden)), portal_(portal) {}

    ~WaylandSaverWindow() override {
        releaseDevices();
        if (seat_) wl_seat_destroy(seat_);
        for (auto& s : screens_) {
            if (s->frame) wl_callback_destroy(s->frame);
            for (wl_buffer* b : s->buffers)
                if (b) wl_buffer_destroy(b);
            if (s->clear) wl_buffer_destroy(s->clear);
            if (s->viewport) wp_viewport_destroy(s->viewport);
            if (s->layer) zwlr_layer_surface_v1_destroy(s->layer);
            if (s->toplevel) xdg_toplevel_destroy(s->toplevel);
            if (s->shellSurface) xdg_surface_destroy(s->shellSurface);
            if (s->surface) wl_surface_destroy(s->surface);
        }
        // The surfaces gone from the screen before the memory behind them goes.
        connection_.roundtrip();
    }

    void coverScreen() override {
        bindSeat();
        connection_.keepLayout();
        for (auto& o : connection_.outputs)
            if (o->description().deviceWidth() > 0 && o->description().deviceHeight() > 0) {
                outputs_.push_back(o.get());
                screens_.push_back(makeScreen(*o));
            }
        waitConfigured();
        if (portal_) takePortalPicture();
        // The layout from xdg-output, or else from the sizes the compositor
        // gave the surfaces, which are the outputs' sizes in its layout,
        // fractional scales included.
        std::vector<OutputDescription> places;
        for (const auto& s : screens_) {
            OutputDescription d = s->output->description();
            if (d.logicalWidth <= 0 || d.logicalHeight <= 0) {
                d.logicalWidth = s->logicalWidth;
                d.logicalHeight = s->logicalHeight;
            }
            // The surface's own size stays as configured: its pointer
            // positions and its viewport are in it.
            if (s->logicalWidth <= 0 || s->logicalHeight <= 0) {
                s->logicalWidth = d.shownLogicalWidth();
                s->logicalHeight = d.shownLogicalHeight();
            }
            places.push_back(d);
        }
        const DesktopLayout layout = layOut(places);
        // One row more than the desktop: the compositor wants every row of a
        // buffer whole in the pool, also the last one of an output right of
        // another, which ends past the desktop's last row by its place's x.
        const std::size_t bytes = std::size_t(layout.width) * (layout.height + 1) * 4;
        for (auto& set : sets_) set = std::make_unique<ShmMemory>(connection_.shm, bytes);
        if (!sets_[0]->usable() || !sets_[1]->usable() || layout.width <= 0) return;
        desktopWidth_ = layout.width;
        desktopHeight_ = layout.height;
        back_ = imageOf(0);
        // The capture writes every output's place itself (and blackens one it
        // fails): the memory is not touched before it, which at 1920 x 1080
        // would take 5 ms of page faults before the capture is asked for.
        if (portal_) back_.fill(kBlack);
        // The second image is all to be carried over at the first turn.
        stale_.assign(1, {0, 0, layout.width, layout.height});
        for (std::size_t i = 0; i < screens_.size(); ++i) placeScreen(*screens_[i], places[i], layout.outputs[i]);
    }

    Image& backImage() override { return back_; }

    void snapshotDesktop() override {
        if (back_.width() == 0) return;
        if (portal_) {
            snapshotFromPortal();
            return;
        }
        std::vector<Rect> places;
        for (const auto& s : screens_) places.push_back(s->place);
        captureOutputs(connection_, outputs_, places, *sets_[current_], back_);
    }

    // The snapshot's own memory is the first picture: no copy before it.
    void show() override {
        if (back_.width() == 0) return;
        for (auto& s : screens_) {
            s->unshown.assign(1, {0, 0, s->place.width, s->place.height});
            if (shown(*s)) commitOn(*s, true);
        }
        connection_.flush();
        // The clear buffers are replaced: the compositor no longer shows them.
        for (auto& s : screens_) {
            if (s->clear) wl_buffer_destroy(s->clear);
            s->clear = nullptr;
            s->clearMemory.reset();
        }
        turnOver();
    }

    // Every output with damage commits the back image's part; then the back
    // image becomes the other one, which the compositor must have let go of
    // first (see turnOver).
    void present(std::span<const Rect> changed) override {
        if (back_.width() == 0) return;
        const Rect desktop{0, 0, back_.width(), back_.height()};
        for (const Rect& c : changed)
            if (const Rect r = intersect(c, desktop); !r.empty()) addStale(stale_, r);
        bool any = false;
        for (auto& s : screens_) {
            for (const Rect& c : changed) {
                const Rect r = intersect(c, s->place);
                if (!r.empty()) addStale(s->unshown, {r.x - s->place.x, r.y - s->place.y, r.width, r.height});
            }
            s->due = !s->unshown.empty() && shown(*s) && !resting(*s);
            any = any || s->due;
        }
        // Nothing committed, or every output's damage waits for a compositor
        // still reading the other image: the back image is still no buffer
        // the compositor holds.
        if (!any || !otherGoes()) return;
        // An output that did not change but shows the other image gives it up
        // for this one (the same pixels there): a compositor that reads a
        // buffer until another replaces it (sway's pixman renderer) would
        // otherwise never let the other image go.
        for (auto& s : screens_)
            if (s->due || (shown(*s) && s->held[current_ ^ 1])) commitOn(*s, s->due);
        connection_.flush();
        turnOver();
    }

    void yield() override {
        pacer_.pace(*this);
        // What came while the step ran, when the pace did not wait: a deadline
        // long past polls without waiting.
        const timespec past{};
        if (!broken_ && !connection_.wait(&past, posix::terminationFd())) broken_ = true;
        const bool closed = std::any_of(screens_.begin(), screens_.end(), [](const auto& s) { return s->closed; });
        if (posix::terminationRequested() || broken_ || closed) queue_.push({InputEvent::Kind::End});
        if (layoutNews()) {
            layoutSeen_ = true;
            queue_.push({InputEvent::Kind::Layout});
        }
        queue_.deliver(input_);
    }

private:
    // FramePacer::Waiter
    FramePacer::Time now() override {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return FramePacer::Time(std::int64_t(t.tv_sec) * 1'000'000'000LL + t.tv_nsec);
    }
    bool waitUntil(FramePacer::Time deadline) override {
        const timespec until = toTimespec(deadline);
        if (!broken_ && !connection_.wait(&until, posix::terminationFd())) broken_ = true;
        return !queue_.empty() || posix::terminationRequested() || broken_ || layoutNews();
    }
    bool layoutNews() const { return !layoutSeen_ && connection_.layoutChanged(); }

    // The surface, not yet shown: the compositor answers with its size.
    std::unique_ptr<Screen> makeScreen(Output& output) {
        auto s = std::make_unique<Screen>();
        s->output = &output;
        s->surface = wl_compositor_create_surface(connection_.compositor);
        if (portal_) {
            // A fullscreen window on the output, for compositors without layer-shell.
            s->shellSurface = xdg_wm_base_get_xdg_surface(connection_.wmBase, s->surface);
            xdg_surface_add_listener(s->shellSurface, &shellSurfaceListener, s.get());
            s->toplevel = xdg_surface_get_toplevel(s->shellSurface);
            xdg_toplevel_add_listener(s->toplevel, &toplevelListener, s.get());
            xdg_toplevel_set_title(s->toplevel, "Cindrel");
            xdg_toplevel_set_app_id(s->toplevel, "cindrel");
            // Maximized first: clear, it lets the desktop through for the
            // portal's picture, which a fullscreen window would hide (GNOME and
            // sway draw black under one); fullscreen once the picture is taken.
            xdg_toplevel_set_maximized(s->toplevel);
            wl_surface_commit(s->surface);
            return s;
        }
        s->layer = zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell, s->surface, output.proxy,
                                                         ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "cindrel");
        zwlr_layer_surface_v1_set_anchor(s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer, 1);
        zwlr_layer_surface_v1_add_listener(s->layer, &layerListener, s.get());
        wl_surface_commit(s->surface);
        return s;
    }

    // Its place in the desktop, its buffers, and how its pixels meet the output's.
    void placeScreen(Screen& s, const OutputDescription& output, const Rect& place) {
        s.place = place;
        if (const int scale = bufferScale(output)) {
            wl_surface_set_buffer_scale(s.surface, scale);
        } else if (connection_.viewporter) {
            // A fractional scale: the buffer is the output's pixels, shown at the surface's size.
            wl_surface_set_buffer_scale(s.surface, 1);
            s.viewport = wp_viewporter_get_viewport(connection_.viewporter, s.surface);
            wp_viewport_set_destination(s.viewport, s.logicalWidth, s.logicalHeight);
        } else {
            wl_surface_set_buffer_scale(s.surface, std::max(output.scale, 1));
        }
        const std::size_t offset = (std::size_t(place.y) * back_.stride() + place.x) * sizeof(Pixel);
        for (int i = 0; i < 2; ++i) {
            s.buffers[i] = sets_[i]->buffer(offset, place.width, place.height, back_.stride() * int(sizeof(Pixel)));
            wl_buffer_add_listener(s.buffers[i], &bufferListener, &s.held[i]);
        }
    }

    Image imageOf(int set) {
        return Image::view(reinterpret_cast<Pixel*>(sets_[set]->data()), desktopWidth_, desktopHeight_, desktopWidth_);
    }

    static bool shown(const Screen& s) { return s.configured && !s.closed && s.buffers[0]; }

    // An output that is off, and has not answered its last callback yet: its
    // damage waits until it does.
    static bool resting(Screen& s) {
        if (!s.frame || (++s.unanswered <= kUnansweredPresents && !s.off)) return false;
        s.off = true;
        return true;
    }

    // Whether the compositor lets the other image go at once once this one
    // is committed: it holds none of it, or only buffers that it shows and
    // keeps until they are replaced (or that an output that is off shows).
    // Not so, a compositor that has not yet read what it was given last (GNOME
    // and KDE release a buffer once they have painted from it): the present
    // is deferred, and the steps go on in the back image meanwhile.
    bool otherGoes() const {
        const int other = current_ ^ 1;
        return std::all_of(screens_.begin(), screens_.end(), [other](const auto& s) {
            return !shown(*s) || !s->held[other] || (s->attached == other && (s->keepsShown || s->off));
        });
    }

    // The back image's part on the output, its unshown damage with it when
    // `changed`. Unchanged, one pixel of it is damaged all the same: a commit
    // without damage is one sway's pixman renderer takes as nothing to read,
    // and it lets the new buffer go and keeps the old.
    void commitOn(Screen& s, bool changed) {
        wl_surface_attach(s.surface, s.buffers[current_], 0, 0);
        if (!changed) wl_surface_damage_buffer(s.surface, 0, 0, 1, 1);
        if (changed) {
            for (const Rect& r : s.unshown) wl_surface_damage_buffer(s.surface, r.x, r.y, r.width, r.height);
            s.unshown.clear();
            if (!s.frame && (s.off || ++s.sinceFrame >= kCommitsAFrame)) {
                s.sinceFrame = 0;
                s.frame = wl_surface_frame(s.surface);
                wl_callback_add_listener(s.frame, &frameListener, &s);
                s.frameImage = current_;
            }
        }
        wl_surface_commit(s.surface);
        s.held[current_] = true;
        s.attached = current_;
    }

    // The core draws next into the other image, once the compositor holds
    // none of it (sway answers the commit that replaced it within a
    // millisecond; a compositor that copies the buffer, before it): what it
    // lacks carried over, the rectangles changed since it was the back image.
    // A signal or a lost compositor ends the wait, and the run. So does a
    // compositor that never lets the image go, after kMostReleaseWait: the
    // step then draws on in the image just committed, where a key still ends
    // the run, rather than the saver holding the keyboard with no way out.
    void turnOver() {
        const int next = current_ ^ 1;
        const auto free = [this, next] {
            return std::none_of(screens_.begin(), screens_.end(),
                                [next](const auto& s) { return s->held[next] && !s->closed; });
        };
        const FramePacer::Time deadline = now() + kMostReleaseWait;
        const timespec until = toTimespec(deadline);
        while (!free() && !broken_ && !posix::terminationRequested() && now() < deadline)
            if (!connection_.wait(&until, posix::terminationFd())) broken_ = true;
        if (!free()) return;
        Image to = imageOf(next);
        for (const Rect& r : stale_)
            for (int y = r.y; y < r.y + r.height; ++y)
                std::memcpy(to.row(y) + r.x, back_.row(y) + r.x, std::size_t(r.width) * sizeof(Pixel));
        stale_.clear();
        current_ = next;
        back_ = std::move(to);
    }

    void bindSeat() {
        if (!connection_.seatName) return;
        seat_ = static_cast<wl_seat*>(
            wl_registry_bind(connection_.registry(), connection_.seatName, &wl_seat_interface, connection_.seatVersion));
        wl_seat_add_listener(seat_, &seatListener, this);
    }

    // Release needs seat version 3; before it, the proxy alone goes.
    void releasePointer() {
        if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(pointer_);
        else
            wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
        // Reset together with the pointer, since no leave event will come from one that is gone.
        pointerOn_ = nullptr;
    }
    void releaseKeyboard() {
        if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard_);
        else
            wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
    }
    void releaseDevices() {
        if (pointer_) releasePointer();
        if (keyboard_) releaseKeyboard();
    }

    // Null when no screen has the surface; queueMove() then ignores the position.
    Screen* screenOf(wl_surface* surface) {
        for (auto& s : screens_)
            if (s->surface == surface) return s.get();
        return nullptr;
    }

    // A pointer position on the surface it is on, in the desktop's device pixels.
    std::pair<int, int> desktopPosition(wl_fixed_t sx, wl_fixed_t sy) const {
        const Screen& s = *pointerOn_;
        const double scaleX = s.logicalWidth > 0 ? double(s.place.width) / s.logicalWidth : 1.0;
        const double scaleY = s.logicalHeight > 0 ? double(s.place.height) / s.logicalHeight : 1.0;
        return {s.place.x + int(std::lround(wl_fixed_to_double(sx) * scaleX)),
                s.place.y + int(std::lround(wl_fixed_to_double(sy) * scaleY))};
    }
    void queueMove(wl_fixed_t sx, wl_fixed_t sy) {
        if (!pointerOn_) return;
        const auto [x, y] = desktopPosition(sx, sy);
        moved_ = {x + enterShift_.first, y + enterShift_.second};
        queue_.push({InputEvent::Kind::Move, moved_->first, moved_->second});
    }
    // The first entry is where the pointer is. A later one is no movement: a
    // compositor enters a still pointer into another surface when surfaces
    // move or restack under it (mutter, as the maximized windows go
    // fullscreen on their outputs, with positions from the windows' places
    // midway), so the positions after it go on from the last one reported;
    // a hand's crossing from one output to the next moved the pointer on the
    // first surface already.
    void pointerEntered(wl_fixed_t sx, wl_fixed_t sy) {
        if (!pointerOn_) return;
        if (!moved_) {
            queueMove(sx, sy);
            return;
        }
        const auto [x, y] = desktopPosition(sx, sy);
        enterShift_ = {moved_->first - x, moved_->second - y};
    }

    // Listeners: the compositor's events, turned into the queue's.
    static void onConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                            uint32_t height) {
        auto* s = static_cast<Screen*>(data);
        s->logicalWidth = int(width);
        s->logicalHeight = int(height);
        s->configured = true;
        // The configure must be acknowledged before the commit that answers it, so this is done at
        // once and not at the next present.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
    }
    static void onClosed(void* data, zwlr_layer_surface_v1*) { static_cast<Screen*>(data)->closed = true; }
    static constexpr zwlr_layer_surface_v1_listener layerListener = {onConfigure, onClosed};

    static void onShellConfigure(void* data, xdg_surface* surface, uint32_t serial) {
        // This event closes a configure sequence. The toplevel's size comes before it, so it is
        // already stored when `configured` lets coverScreen() go on.
        static_cast<Screen*>(data)->configured = true;
        xdg_surface_ack_configure(surface, serial);
    }
    static constexpr xdg_surface_listener shellSurfaceListener = {onShellConfigure};
    // 0 x 0: the client's choice, which is the output's size.
    static void onToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
        auto* s = static_cast<Screen*>(data);
        if (width > 0 && height > 0) {
            s->logicalWidth = width;
            s->logicalHeight = height;
        }
    }
    static void onToplevelClose(void* data, xdg_toplevel*) { static_cast<Screen*>(data)->closed = true; }
    static xdg_toplevel_listener makeToplevelListener() {
        // Zeroed, then filled by name: events added after version 1 have no handler here, and the
        // xdg_wm_base bound at version 1 does not send them.
        xdg_toplevel_listener l{};
        l.configure = onToplevelConfigure;
        l.close = onToplevelClose;
        return l;
    }
    static inline const xdg_toplevel_listener toplevelListener = makeToplevelListener();

    void waitConfigured() {
        const auto settled = [this] {
            return std::all_of(screens_.begin(), screens_.end(),
                               [](const auto& s) { return s->configured || s->closed; });
        };
        while (!settled())
            if (!connection_.wait(nullptr)) break;
    }

    // The portal path's windows are up before the portal is asked anything,
    // so they take the keyboard while it answers and a key ends the run
    // whatever it does: maximized and clear, so the desktop, top bar and all,
    // shows through them and into the portal's picture. Then they go
    // fullscreen, and the saver's first picture is that one.
    void takePortalPicture() {
        showClear();
        picture_ = portalPicture([this] { return stopAsked(); });
        for (auto& s : screens_) {
            if (!s->toplevel || s->closed) continue;
            s->configured = false;
            s->logicalWidth = s->logicalHeight = 0;
            xdg_toplevel_set_fullscreen(s->toplevel, s->output->proxy);
        }
        connection_.flush();
        waitConfigured();
    }

    // Clear buffers of the windows' sizes, shown (a second at most) before
    // the portal is asked.
    void showClear() {
        for (auto& s : screens_) {
            if (!s->configured || s->closed) continue;
            const int scale = s->output->scale;
            const OutputDescription d = s->output->description();
            const int width = (s->logicalWidth > 0 ? s->logicalWidth : d.deviceWidth() / scale) * scale;
            const int height = (s->logicalHeight > 0 ? s->logicalHeight : d.deviceHeight() / scale) * scale;
            s->clearMemory = std::make_unique<ShmMemory>(connection_.shm, std::size_t(width) * height * 4);
            if (!s->clearMemory->usable()) continue;
            s->clear = s->clearMemory->buffer(0, width, height, width * 4, true);
            wl_surface_set_buffer_scale(s->surface, scale);
            wl_surface_attach(s->surface, s->clear, 0, 0);
            wl_surface_damage_buffer(s->surface, 0, 0, width, height);
            s->clearShown = wl_surface_frame(s->surface);
            wl_callback_add_listener(s->clearShown, &clearShownListener, s.get());
            wl_surface_commit(s->surface);
        }
        const auto shown = [this] {
            return std::none_of(screens_.begin(), screens_.end(), [](const auto& s) { return s->clearShown; });
        };
        const FramePacer::Time deadline = now() + FramePacer::Time(1'000'000'000LL);
        const timespec until = toTimespec(deadline);
        while (!shown() && !stopInput_ && now() < deadline)
            if (!connection_.wait(&until, posix::terminationFd())) break;
        // One still unanswered is not waited for any more.
        for (auto& s : screens_)
            if (s->clearShown) wl_callback_destroy(std::exchange(s->clearShown, nullptr));
    }
    // A clear buffer shown: its screen waits no more.
    static void onClearShown(void* data, wl_callback* callback, uint32_t) {
        static_cast<Screen*>(data)->clearShown = nullptr;
        wl_callback_destroy(callback);
    }
    static constexpr wl_callback_listener clearShownListener = {onClearShown};

    // While the portal is asked: a key, a button or a signal ends the wait.
    bool stopAsked() {
        const timespec past{};
        if (!broken_ && !connection_.wait(&past, posix::terminationFd())) broken_ = true;
        return stopInput_ || posix::terminationRequested() || broken_;
    }

    // The portal's picture laid over the back image, each monitor's frame at
    // its output's place (nearest pixels where the sizes differ); the built-in
    // picture and one line when the portal gave none.
    void snapshotFromPortal() {
        const PortalPicture& picture = picture_;
        if (picture.interrupted) return;  // the run ends at the first yield
        if (picture.whole.width() > 0) {
            scaleInto(Rect{0, 0, back_.width(), back_.height()}, picture.whole,
                      Rect{0, 0, picture.whole.width(), picture.whole.height()});
            return;
        }
        if (picture.monitors.empty()) {
            std::fprintf(stderr, "cindrel: no picture of the desktop (%s); the built-in picture shows instead\n",
                         picture.why.c_str());
            drawBuiltInPicture(back_);
            return;
        }
        // Each output's part of the stream whose place covers it (one stream
        // may hold the whole workspace, as KDE's "Full Workspace"); in the
        // order of the outputs where places do not tell them apart (wlroots
        // gives every wl_output 0, 0).
        const auto covers = [](const Output& output, const CastPicture& m) {
            const OutputDescription o = output.description();
            return m.width > 0 && m.height > 0 && o.x >= m.x && o.y >= m.y && o.x < m.x + m.width &&
                   o.y < m.y + m.height;
        };
        const bool byOrder = picture.monitors.size() == screens_.size() &&
                             std::any_of(screens_.begin(), screens_.end(), [&](const auto& s) {
                                 return std::count_if(picture.monitors.begin(), picture.monitors.end(),
                                                      [&](const CastPicture& m) { return covers(*s->output, m); }) != 1;
                             });
        int missed = 0;
        for (std::size_t i = 0; i < screens_.size(); ++i) {
            const Screen& screen = *screens_[i];
            const CastPicture* match = byOrder ? &picture.monitors[i] : nullptr;
            for (const CastPicture& m : picture.monitors)
                if (!byOrder && !match && covers(*screen.output, m)) match = &m;
            const Rect& place = screen.place;
            if (match) {
                const Rect part = byOrder ? Rect{0, 0, match->image.width(), match->image.height()}
                                          : partOf(*match, screen);
                if (!part.empty()) {
                    scaleInto(place, match->image, part);
                    continue;
                }
            }
            // A monitor the grant does not cover (GNOME 43's chooser offers one).
            Image part = Image::view(back_.row(place.y) + place.x, place.width, place.height, back_.stride());
            drawBuiltInPicture(part);
            ++missed;
        }
        if (missed > 0)
            std::fprintf(stderr,
                         "cindrel: the desktop's grant covers %zu of %zu monitors; the built-in picture shows on the "
                         "others (run `cindrel --grant` and choose them all)\n",
                         screens_.size() - missed, screens_.size());
    }

    // The screen's part of a stream's frame, in the frame's pixels: the stream's
    // place is in the compositor's layout, as the output's is.
    static Rect partOf(const CastPicture& m, const Screen& screen) {
        const Image& frame = m.image;
        const auto across = [&](int v) { return int((long long)v * frame.width() / m.width); };
        const auto down = [&](int v) { return int((long long)v * frame.height() / m.height); };
        return intersect(Rect{across(screen.output->x - m.x), down(screen.output->y - m.y), across(screen.logicalWidth),
                              down(screen.logicalHeight)},
                         Rect{0, 0, frame.width(), frame.height()});
    }

    // `part` of `from` over `place` of the back image, nearest pixels.
    void scaleInto(const Rect& place, const Image& from, const Rect& part) {
        for (int y = 0; y < place.height; ++y) {
            const int sy = part.y + int((long long)y * part.height / place.height);
            for (int x = 0; x < place.width; ++x)
                back_.set(place.x + x, place.y + y, from.at(part.x + int((long long)x * part.width / place.width), sy));
        }
    }

    static void onRelease(void* data, wl_buffer*) { *static_cast<bool*>(data) = false; }
    static void onFrameDone(void* data, wl_callback* callback, uint32_t) {
        auto* s = static_cast<Screen*>(data);
        wl_callback_destroy(callback);
        s->frame = nullptr;
        // Painted from, and still held, though nothing replaced it.
        if (s->attached == s->frameImage && s->held[s->frameImage]) s->keepsShown = true;
        s->off = s->unanswered > kUnansweredPresents;
        s->unanswered = 0;
    }
    static constexpr wl_callback_listener frameListener = {onFrameDone};
    static constexpr wl_buffer_listener bufferListener = {onRelease};

    static void onCapabilities(void* data, wl_seat* seat, uint32_t caps) {
        auto* w = static_cast<WaylandSaverWindow*>(data);
        const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER, keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
        if (pointer && !w->pointer_) {
            w->pointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(w->pointer_, &pointerListener, w);
        } else if (!pointer && w->pointer_) {
            w->releasePointer();
        }
        if (keyboard && !w->keyboard_) {
            w->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(w->keyboard_, &keyboardListener, w);
            // What the seat's first keyboard holds at its first enter is the
            // key that started the saver; a keyboard that comes later has none.
            w->keysAtEnterCount_ = w->capabilitiesSeen_;
        } else if (!keyboard && w->keyboard_) {
            w->releaseKeyboard();
        }
        w->capabilitiesSeen_ = true;
    }
    static void onSeatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seatListener = {onCapabilities, onSeatName};

    static void onEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t sx,
                        wl_fixed_t sy) {
        auto* w = static_cast<WaylandSaverWindow*>(data);
        w->pointerOn_ = w->screenOf(surface);
        if (w->cursorHidden_()) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        w->pointerEntered(sx, sy);
    }
    static void onLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
        static_cast<WaylandSaverWindow*>(data)->pointerOn_ = nullptr;
    }
    static void onMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy) {
        static_cast<WaylandSaverWindow*>(data)->queueMove(sx, sy);
    }
    static void onButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
        if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
        auto* w = static_cast<WaylandSaverWindow*>(data);
        w->queue_.push({InputEvent::Kind::Click});
        w->stopInput_ = true;
    }
    static void onAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void onFrame(void*, wl_pointer*) {}
    static void onAxisSource(void*, wl_pointer*, uint32_t) {}
    static void onAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void onAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static wl_pointer_listener makePointerListener() {
        wl_pointer_listener l{};
        l.enter = onEnter;
        l.leave = onLeave;
        l.motion = onMotion;
        l.button = onButton;
        l.axis = onAxis;
        l.frame = onFrame;
        l.axis_source = onAxisSource;
        l.axis_stop = onAxisStop;
        l.axis_discrete = onAxisDiscrete;
        return l;
    }
    static inline const wl_pointer_listener pointerListener = makePointerListener();

    static void onKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
    // A keyboard plugged in during a run: the compositor tells the saver of it
    // only after it has taken its first press, so that press comes as a key
    // held at the enter (and then only its release).
    static void onKeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) {
        auto* w = static_cast<WaylandSaverWindow*>(data);
        if (w->keysAtEnterCount_ && keys->size > 0) w->queue_.push({InputEvent::Kind::Key});
        w->keysAtEnterCount_ = true;
    }
    static void onKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    // Only a press: the release of a key held when the saver started (the
    // Enter that launched it) is not a key.
    static void onKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
        if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
        auto* w = static_cast<WaylandSaverWindow*>(data);
        w->queue_.push({InputEvent::Kind::Key});
        w->stopInput_ = true;
    }
    static void onModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void onRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener keyboardListener = {onKeymap,  onKeyboardEnter, onKeyboardLeave,
                                                              onKey,     onModifiers,     onRepeatInfo};

    Connection& connection_;
    SaverInput& input_;
    std::function<bool()> cursorHidden_;
    bool portal_;
    InputQueue queue_;
    FramePacer pacer_;
    std::vector<Output*> outputs_;  // those with a surface, in the order of screens_
    std::vector<std::unique_ptr<Screen>> screens_;
    // The two desktop images, taking turns: the back image views one
    // (current_), the compositor may hold parts of the other.
    std::unique_ptr<ShmMemory> sets_[2];
    int current_ = 0;
    int desktopWidth_ = 0, desktopHeight_ = 0;
    std::vector<Rect> stale_;  // where the other image differs from the back image
    Image back_;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    Screen* pointerOn_ = nullptr;
    std::optional<std::pair<int, int>> moved_;  // the last position reported
    std::pair<int, int> enterShift_{0, 0};       // from the entered surface's positions to those reported
    bool broken_ = false;
    bool layoutSeen_ = false;  // the change of the outputs reported once
    bool capabilitiesSeen_ = false;  // the seat's first word on its devices came
    bool keysAtEnterCount_ = false;  // keys held at the keyboard's next enter are presses
    bool stopInput_ = false;  // a key or a button came (ends a portal's wait)
    PortalPicture picture_;   // the portal path's, taken before the windows go fullscreen
};

}  // namespace

// The window keeps references to the connection and the input, so both must outlive it; its
// destructor still makes a round trip on the connection.
std::unique_ptr<SaverWindow> createSaverWindowOn(Connection& connection, SaverInput& input,
                                                 std::function<bool()> cursorHidden, bool portal) {
    return std::make_unique<WaylandSaverWindow>(connection, input, std::move(cursorHidden), portal);
}

}  // namespace cindrel::wayland
