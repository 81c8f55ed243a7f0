#include "x11_platform.h"

#include <cstdio>

#include "x11_hack_window.h"
#include "x11_saver_window.h"
#include "x11_session.h"
#include "xcb_presenter.h"

namespace cindrel::x11 {

X11System::X11System(std::string arguments, const X11Connection& connection)
    : RunSystem(std::move(arguments)), connection_(connection), screenSaver_(connection.get()) {}

void X11System::beep() {
    xcb_bell(connection_.get(), 0);
    xcb_flush(connection_.get());
}

void sayConnectionLost() {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "cindrel: %s\n", connectionLostText().c_str());
}

// A lost connection overrides the run's own status, even a successful 0, with 1.
int endStatus(const X11Connection& connection, int status) {
    if (!connection.lost()) return status;
    sayConnectionLost();
    return 1;
}

bool screenDrawable(const X11Connection& connection, const std::optional<PixelFormat>& rootFormat) {
    if (rootFormat) return true;
    if (connection.lost()) {
        sayConnectionLost();
        return false;
    }
    std::fprintf(stderr, "cindrel: the screen is not %s (depth %d): the saver cannot draw on it\n",
                 kDrawableVisuals, int(connection.screen().root_depth));
    return false;
}

namespace {

// Before the first question the platform sends, so their answers come together.
const X11Connection& askedAhead(const X11Connection& connection) {
    if (connection.ok()) prefetchExtensions(connection.get());
    return connection;
}

}  // namespace

X11Platform::X11Platform(std::string arguments, const X11Connection& connection)
    : connection_(askedAhead(connection)), system_(std::move(arguments), connection),
      saverClaim_(connection.get(), connection.root()) {
    // Big requests are on by the next answer, not at the first put.
    if (connection.ok()) xcb_prefetch_maximum_request_length(connection.get());
}

X11Platform::X11Platform(std::string arguments, const X11Connection& connection, std::uint32_t hackWindow)
    : X11Platform(std::move(arguments), connection) {
    hackWindow_ = hackWindow;
}

std::unique_ptr<SaverWindow> X11Platform::createSaverWindow(SaverInput& input) {
    if (hackWindow_) return createHackWindow(input, connection_, *hackWindow_);
    return x11::createSaverWindow(input, connection_, system_.cursorHidden(), saverClaim_);
}

}  // namespace cindrel::x11
