/*
 * Puts one compositor connection behind the calls the program makes, and settles at construction
 * which of two paths a run takes: layer-shell, or fullscreen windows with the desktop portal.
 * missing() and saverPlatform() both go by that one choice, so the check and the run agree. The
 * connection is owned here and lent to the platform, and endStatus() asks it whether it held.
 */
#include "wayland.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wayland_connection.h"
#include "wayland_platform.h"
#include "portal_screencast.h"
#include "wayland_portal.h"

namespace cindrel::wayland {

std::unique_ptr<Compositor> Compositor::open() {
    std::unique_ptr<Connection> connection = Connection::open();
    if (!connection) return nullptr;
    return std::unique_ptr<Compositor>(new Compositor(std::move(connection)));
}

// connection_ is declared before portal_, so it is already set when layerPath() is asked. The
// parameter has been moved from by then and must not be used.
Compositor::Compositor(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), portal_(!connection_->layerPath()) {
#ifdef CINDREL_TEST_HOOKS
    // Test builds: the portal path on a compositor that has both.
    if (const char* path = std::getenv("CINDREL_TEST_WAYLAND_PATH"); path && std::strcmp(path, "portal") == 0)
        portal_ = true;
#endif
}

// Defined here because the header only forward-declares Connection, and unique_ptr needs the whole
// type to delete it.
Compositor::~Compositor() = default;

std::string Compositor::missing() const {
    if (!portal_) return {};
    // The session bus is asked only here, on the portal path.
    const bool portal = portalReachable();
    if (connection_->toplevelPath() && portal) return {};
    // From here the answer is never empty. With the toplevel path complete, no layer-shell but
    // screencopy, and no portal, it names layer-shell first and then ", or a desktop portal".
    std::string what = connection_->toplevelPath() ? std::string() : connection_->missing();
    // Screencopy alone cannot show the saver above the desktop (cage).
    if (what.empty() && connection_->screencopy && !connection_->layerShell)
        what = "zwlr_layer_shell_v1 (layer-shell) beside its screencopy";
    if (!portal) what += std::string(what.empty() ? "" : ", or ") + "a desktop portal (org.freedesktop.portal.Desktop)";
    return what;
}

std::unique_ptr<Platform> Compositor::saverPlatform(std::string arguments) {
    return std::make_unique<WaylandPlatform>(*connection_, std::move(arguments), portal_);
}

int Compositor::endStatus(int status) const {
    if (!connection_->lost()) return status;
    std::fprintf(stderr, "cindrel: %s\n", connection_->lostText().c_str());
    return 1;
}

int grantDesktopPicture() { return grantScreenCast(); }

std::string unavailableReason() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return "WAYLAND_DISPLAY is not set";
    return std::string("no Wayland compositor answers at WAYLAND_DISPLAY=") + name;
}

}  // namespace cindrel::wayland
