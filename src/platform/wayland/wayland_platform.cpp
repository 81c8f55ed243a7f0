/*
 * Puts a saver window on a Wayland display only when this session's lock can be had: the
 * constructor names the lock after the display, and createSaverWindow takes it before it builds
 * anything, giving null when that fails.
 */
#include "wayland_platform.h"

#include <cstdlib>

#include "wayland_saver_window.h"

namespace cindrel::wayland {

std::string sessionLockName(const char* kind) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    std::string name = std::string(kind) + "-" + (display && *display ? display : "wayland-0");
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

WaylandPlatform::WaylandPlatform(Connection& connection, std::string arguments, bool portal)
    : connection_(connection), system_(std::move(arguments)), lock_(sessionLockName(kSaverLock)), portal_(portal) {}

std::unique_ptr<SaverWindow> WaylandPlatform::createSaverWindow(SaverInput& input) {
    if (!lock_.take()) return nullptr;
    // The callback reads system_ through this, so the platform must outlive the window.
    return createSaverWindowOn(connection_, input, [this] { return system_.cursorHidden(); }, portal_);
}

}  // namespace cindrel::wayland
