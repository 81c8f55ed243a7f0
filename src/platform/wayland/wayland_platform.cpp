/*
 * Makes the saver window only once the session's lock is taken, giving null otherwise, and passes
 * on the connection, the cursor setting and the portal choice.
 */
#include "wayland_platform.h"

#include "wayland_saver_window.h"

namespace cindrel::wayland {

WaylandPlatform::WaylandPlatform(Connection& connection, std::string arguments, bool portal)
    : connection_(connection), system_(std::move(arguments)), portal_(portal) {}

std::unique_ptr<SaverWindow> WaylandPlatform::createSaverWindow(SaverInput& input) {
    if (!lock_.take()) return nullptr;
    return createSaverWindowOn(connection_, input, [this] { return system_.cursorHidden(); }, portal_);
}

}  // namespace cindrel::wayland
