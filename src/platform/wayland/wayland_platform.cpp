#include "wayland_platform.h"

#include <cstdlib>

#include "wayland_saver_window.h"

namespace cindrel::wayland {

namespace {

// cindrel-<display>: WAYLAND_DISPLAY's name, which may be a path of its own.
std::string lockName() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    std::string name = std::string("cindrel-") + (display && *display ? display : "wayland-0");
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

}  // namespace

WaylandPlatform::WaylandPlatform(Connection& connection, std::string arguments, bool portal)
    : connection_(connection), system_(std::move(arguments)), lock_(lockName()), portal_(portal) {}

std::unique_ptr<SaverWindow> WaylandPlatform::createSaverWindow(SaverInput& input) {
    if (!lock_.take()) return nullptr;
    return createSaverWindowOn(connection_, input, [this] { return system_.cursorHidden(); }, portal_);
}

}  // namespace cindrel::wayland
