#pragma once
// The connection to the compositor and the globals the saver uses.
//
// Implements:
// - open: the compositor WAYLAND_DISPLAY names, with its globals bound and
//   every output's first description (position, mode, scale, transform) read;
// - each output's place and layout size from xdg-output where the compositor
//   offers it (wl_output's position is the physical one, which sway gives as
//   0,0 for every output), from wl_output alone where it does not;
// - the layout kept: the outputs as a run found them, and whether they still
//   are (an output added, one whose global went, one described anew);
// - the seat is only found, not bound: the saver window binds it itself, so
//   that it sees the seat's first capabilities;
// - wait: one poll of the socket and one more descriptor (the termination
//   signal's pipe), at most until a deadline, with every event read dispatched;
// - lost and lostText: whether the connection broke (the compositor gone, or
//   one that ended it over a protocol error), and in words for the run's one line.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "output_geometry.h"

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wp_viewporter;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace cindrel::wayland {

struct Output {
    wl_output* proxy = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;  // null: the compositor offers no xdg-output
    std::uint32_t name = 0;  // the global's
    int x = 0, y = 0;        // wl_output.geometry's
    int modeWidth = 0, modeHeight = 0;
    int transform = 0;       // wl_output.transform's value
    int scale = 1;
    bool gone = false;  // its global removed during a run
    // xdg-output's, once it has sent them.
    bool logicalPlace = false, logicalSize = false;
    int logicalX = 0, logicalY = 0, logicalWidth = 0, logicalHeight = 0;

    // What the layout needs of it; logical sizes 0 when only wl_output spoke.
    OutputDescription description() const;
    // Every field, whatever the output's description grows to hold.
    bool operator==(const Output&) const = default;
};

// What libwayland last said of its own (a runtime folder it refuses, a socket
// path too long), cut for a line: its log goes to the program, never straight
// to standard error, so a failure is said in the program's one line.
std::string connectFailure();

class Connection {
public:
    // Null when WAYLAND_DISPLAY is unset or no compositor answers there.
    static std::unique_ptr<Connection> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return display_; }
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    wp_viewporter* viewporter = nullptr;  // optional: outputs at fractional scales
    xdg_wm_base* wmBase = nullptr;        // the portal path's windows; answered pings
    zxdg_output_manager_v1* xdgOutputs = nullptr;  // optional: the outputs' layout
    std::uint32_t seatName = 0, seatVersion = 0;  // 0: no seat
    std::vector<std::unique_ptr<Output>> outputs;
    wl_registry* registry() const { return registry_; }

    // Whether the compositor offers what the layer-shell path needs.
    bool layerPath() const;
    // Whether it offers what the portal path needs of it (the portal aside).
    bool toplevelPath() const;
    // What neither path finds, named.
    std::string missing() const;

    // Takes the outputs as they are now for the run's layout; from now on an
    // output whose global goes stays in `outputs`, marked gone, so that what
    // a window holds of it stays valid.
    void keepLayout();
    // Whether the outputs differ from those kept: one added, one gone, or one
    // whose description changed (moved, resized, turned, scaled).
    bool layoutChanged() const;
    // The registry's removal of the global `name`, where it is an output's.
    void outputGone(std::uint32_t name);

    // Dispatches queued events, then waits for more on the socket or for
    // `otherFd` to become readable, until `deadline` (CLOCK_MONOTONIC; null:
    // no limit), and dispatches what came. False when the connection broke.
    bool wait(const timespec* deadline, int otherFd = -1);
    // Sends what is queued; false when the connection broke.
    bool flush();
    bool roundtrip();
    // Whether the connection broke: every request since went nowhere.
    bool lost() const;
    // What broke it: "the Wayland compositor at WAYLAND_DISPLAY=NAME went
    // away", or the protocol error it sent.
    std::string lostText() const;

private:
    Connection() = default;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    bool keeping_ = false;
    std::vector<Output> kept_;
    // A flush that failed, and its errno: libwayland keeps no error of that.
    bool broken_ = false;
    int flushError_ = 0;
};

}  // namespace cindrel::wayland
