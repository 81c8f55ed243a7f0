/*
 * Connects to the compositor, binds the globals a run needs and keeps a current picture of the
 * outputs. open() makes two round trips, in which the registry callback binds the globals it knows
 * and the output callbacks fill the Output entries. The same callbacks run again whenever wait()
 * dispatches, so these fields can change during a run. keepLayout() copies the outputs and
 * layoutChanged() compares the live ones with that copy. A failure shows either in libwayland's
 * display error or in broken_ and flushError_, so lost() and lostText() look beyond the display
 * error alone.
 */
#include "wayland_connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/startup/quoted_argument.h"
#include "viewporter-client.h"
#include "xdg-output-client.h"
#include "xdg-shell-client.h"
#include "wlr-layer-shell-client.h"
#include "wlr-screencopy-client.h"

namespace cindrel::wayland {

namespace {

void geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
              int32_t transform) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
    output->transform = transform;
}

void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // A compositor may also list modes the output is not using; only the one flagged current gives
    // its size.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->modeWidth = width;
    output->modeHeight = height;
}

void done(void*, wl_output*) {}

void scale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = std::max(factor, 1); }

// Version 2's events; the later ones (name, description) are never sent to it.
wl_output_listener makeOutputListener() {
    wl_output_listener l{};
    l.geometry = geometry;
    l.mode = mode;
    l.done = done;
    l.scale = scale;
    return l;
}
const wl_output_listener outputListener = makeOutputListener();

// xdg-output: the output's place and size in the compositor's layout, which
// wl_output does not give (its position is the physical one).
void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->logicalX = x;
    output->logicalY = y;
    output->logicalPlace = true;
}

void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->logicalWidth = width;
    output->logicalHeight = height;
    // A size with a zero or negative side does not count as sent, and description() then leaves
    // the logical size out.
    output->logicalSize = width > 0 && height > 0;
}

void xdgDone(void*, zxdg_output_v1*) {}
void xdgName(void*, zxdg_output_v1*, const char*) {}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener xdgOutputListener = {logicalPosition, logicalSize, xdgDone, xdgName, xdgDescription};

// The xdg-output of an output, once both the manager and the output are bound,
// in whichever order the globals came.
void describe(Connection& c, Output& output) {
    // Runs when an output is bound, and again for the known outputs when the manager is. Whichever
    // comes second does the work, and the second test keeps an output from getting two
    // xdg-outputs.
    if (!c.xdgOutputs || output.xdgOutput) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(c.xdgOutputs, output.proxy);
    zxdg_output_v1_add_listener(output.xdgOutput, &xdgOutputListener, &output);
}

// A client that does not answer is taken for hung.
void ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wmBaseListener = {ping};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_compositor_interface)) {
        // 4: damage in buffer coordinates.
        if (version >= 4)
            c->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (is(wl_shm_interface)) {
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (is(wl_seat_interface)) {
        // The first seat announced wins. Its version is capped at 5: a seat offered at 7 is noted
        // as 5, one at 3 as 3.
        if (!c->seatName) {
            c->seatName = name;
            c->seatVersion = std::min(version, 5u);
        }
    } else if (is(wl_output_interface)) {
        // 2: the scale and the end of a description.
        if (version < 2) return;
        // Each Output has its own heap allocation because the listeners hold its raw address: when
        // the vector grows or erases, the pointers move and the Outputs stay where they are.
        auto output = std::make_unique<Output>();
        output->name = name;
        output->proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(output->proxy, &outputListener, output.get());
        describe(*c, *output);
        c->outputs.push_back(std::move(output));
    } else if (is(zwlr_layer_shell_v1_interface)) {
        c->layerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    } else if (is(xdg_wm_base_interface)) {
        c->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(c->wmBase, &wmBaseListener, nullptr);
    } else if (is(wp_viewporter_interface)) {
        c->viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (is(zwlr_screencopy_manager_v1_interface)) {
        c->screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    } else if (is(zxdg_output_manager_v1_interface)) {
        // 3: done comes with wl_output's; the name and description are not used.
        c->xdgOutputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
        for (auto& output : c->outputs) describe(*c, *output);
    }
}

// An output unplugged or switched off. Before a run it is forgotten; during
// one it is marked, which the run sees as a change of the layout (not every
// compositor closes the surfaces on an output that goes).
void globalRemove(void* data, wl_registry*, uint32_t name) {
    static_cast<Connection*>(data)->outputGone(name);
}

const wl_registry_listener registryListener = {global, globalRemove};

// libwayland's log handler gets no data pointer and can run before a Connection exists, so the
// line is kept in a static.
std::string& lastLibraryLine() {
    static std::string line;
    return line;
}

void keepLibraryLine(const char* format, va_list arguments) {
    // Longer text is cut at 511 characters, the last byte being the terminator's.
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    // Quoted and cut as any outside text in a line is.
    const std::string quoted = quotedArgument(line);
    // The first and last characters, the quotes, come off again. Each message replaces the one
    // before, so only the latest is kept.
    lastLibraryLine() = "libwayland: " + quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::string connectFailure() { return lastLibraryLine(); }

// Place and size fall back separately: an output whose xdg-output sent a place but no positive
// size gets the logical place, and its size is left to the mode and scale.
OutputDescription Output::description() const {
    OutputDescription d;
    d.x = logicalPlace ? logicalX : x;
    d.y = logicalPlace ? logicalY : y;
    if (logicalSize) {
        d.logicalWidth = logicalWidth;
        d.logicalHeight = logicalHeight;
    }
    d.scale = scale;
    d.modeWidth = modeWidth;
    d.modeHeight = modeHeight;
    d.transform = transformFrom(transform);
    return d;
}

std::unique_ptr<Connection> Connection::open() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Tested before connecting because wl_display_connect(nullptr) would try the default socket
    // wayland-0 when the variable is unset.
    if (!name || !*name) return nullptr;
    // Set before the connect, so that what libwayland says of a failed one is there for
    // connectFailure().
    wl_log_set_handler_client(keepLibraryLine);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    // The Connection owns the display from here on, so a failed round trip below closes it through
    // the destructor.
    std::unique_ptr<Connection> c(new Connection);
    c->display_ = display;
    c->registry_ = wl_display_get_registry(display);
    // The first round trip below runs global(), which queues the binds; the events those objects
    // send in answer are only sure to have arrived after the second. With one, outputs could still
    // have no mode or place.
    wl_registry_add_listener(c->registry_, &registryListener, c.get());
    // The globals, then the outputs' descriptions.
    if (!c->roundtrip() || !c->roundtrip()) return nullptr;
    return c;
}

// The display goes last, since the destroy calls before it still use the connection. A null member
// was never bound and is passed over.
Connection::~Connection() {
    for (auto& output : outputs) {
        if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->proxy);
    }
    if (xdgOutputs) zxdg_output_manager_v1_destroy(xdgOutputs);
    if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
    if (viewporter) wp_viewporter_destroy(viewporter);
    if (wmBase) xdg_wm_base_destroy(wmBase);
    if (layerShell) zwlr_layer_shell_v1_destroy(layerShell);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

bool Connection::layerPath() const {
    return compositor && shm && layerShell && screencopy && !outputs.empty();
}

bool Connection::toplevelPath() const { return compositor && shm && wmBase && !outputs.empty(); }

// Lists the lacks of both paths together. Without wl_shm, xdg_wm_base and layer-shell the text is
// "wl_shm, zwlr_layer_shell_v1 with zwlr_screencopy_manager_v1, xdg_wm_base".
std::string Connection::missing() const {
    std::string what;
    const auto add = [&what](const char* name) {
        if (!what.empty()) what += ", ";
        what += name;
    };
    if (!compositor) add("wl_compositor 4");
    if (!shm) add("wl_shm");
    if (outputs.empty()) add("an output");
    if (!layerShell || !screencopy) add("zwlr_layer_shell_v1 with zwlr_screencopy_manager_v1");
    if (!wmBase) add("xdg_wm_base");
    return what;
}

void Connection::outputGone(std::uint32_t name) {
    const auto it = std::find_if(outputs.begin(), outputs.end(), [name](const auto& o) { return o->name == name; });
    if (it == outputs.end()) return;
    // Once a layout is kept, the entry and its proxy stay and only the flag changes. A copy taken
    // earlier still has the flag false, so layoutChanged() turns true.
    if (keeping_) {
        (*it)->gone = true;
        return;
    }
    wl_output_destroy((*it)->proxy);
    outputs.erase(it);
}

void Connection::keepLayout() {
    keeping_ = true;
    kept_.clear();
    // Copied by value: the callbacks go on writing to the live Outputs, and copied pointers would
    // show the same changes on both sides.
    for (const auto& o : outputs) kept_.push_back(*o);
}

bool Connection::layoutChanged() const {
    if (!keeping_) return false;
    // This form of std::equal compares the lengths too, so 2 outputs kept against 3 now is a
    // change. Only the present state counts: an output that moved and moved back compares equal
    // again.
    return !std::equal(outputs.begin(), outputs.end(), kept_.begin(), kept_.end(),
                       [](const auto& now, const Output& then) { return *now == then; });
}

bool Connection::flush() {
    // EAGAIN means the socket's buffer is full: wait until it takes more, then send the rest.
    // EINTR just tries again. Any other errno is final and is noted here for lost() and
    // lostText().
    while (wl_display_flush(display_) < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            flushError_ = errno;
            broken_ = true;
            return false;
        }
        pollfd out{wl_display_get_fd(display_), POLLOUT, 0};
        poll(&out, 1, -1);
    }
    return true;
}

bool Connection::roundtrip() { return wl_display_roundtrip(display_) >= 0; }

bool Connection::lost() const { return broken_ || wl_display_get_error(display_) != 0; }

std::string Connection::lostText() const {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string where = "the Wayland compositor at WAYLAND_DISPLAY=" + quotedArgument(name ? name : "");
    const int error = wl_display_get_error(display_);
    // EPROTO marks an error event the compositor sent. Any other value, 0 included, is told as a
    // connection that went away; at 0 the errno of a failed flush is used, and with neither the
    // parenthesis is left out.
    if (error != EPROTO) {
        // What the socket said, for whoever reads the log.
        const int why = error ? error : flushError_;
        return where + " went away" + (why ? std::string(" (") + std::strerror(why) + ")" : std::string());
    }
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    return where + " ended the connection: protocol error " + std::to_string(code) + " on " +
           (interface ? interface->name : "an object") + " " + std::to_string(id);
}

bool Connection::wait(const timespec* deadline, int otherFd) {
    // wl_display_prepare_read refuses while events are queued, so they are dispatched until it
    // succeeds. From then on a read is announced, and each way out has to either read or cancel
    // it.
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return false;
    if (!flush()) {
        wl_display_cancel_read(display_);
        return false;
    }
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {otherFd, POLLIN, 0}};
    timespec left{};
    const timespec* timeout = nullptr;
    if (deadline) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // With the deadline at 12 s 100,000,000 ns and the clock at 10 s 900,000,000 ns this is
        // 2,000,000,000 - 800,000,000 = 1,200,000,000, split below into 1 s and 200,000,000 ns. A
        // deadline already past becomes 0, a poll that returns at once; ppoll refuses a negative
        // time.
        long long ns = (deadline->tv_sec - now.tv_sec) * 1'000'000'000LL + (deadline->tv_nsec - now.tv_nsec);
        if (ns < 0) ns = 0;
        left = {time_t(ns / 1'000'000'000LL), long(ns % 1'000'000'000LL)};
        timeout = &left;
    }
    // Without otherFd only the socket is polled. A timeout, a signal or a ready otherFd can all
    // end in true with nothing dispatched, so the caller has to check for itself which it was.
    const int ready = ppoll(fds, otherFd >= 0 ? 2 : 1, timeout, nullptr);
    // An error or hang-up goes to the read as well, which is where libwayland finds out that the
    // connection has ended.
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display_) < 0) return false;
    } else {
        wl_display_cancel_read(display_);
    }
    return wl_display_dispatch_pending(display_) >= 0;
}

}  // namespace cindrel::wayland
