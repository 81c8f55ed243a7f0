#include "wayland.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "startup/startup.h"
#include "wayland_connection.h"
#include "wayland_platform.h"
#include "wayland_signals.h"

namespace cindrel::wayland {

bool available() { return Connection::open() != nullptr; }

std::string unavailableReason() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return "WAYLAND_DISPLAY is not set";
    return std::string("no Wayland compositor answers at WAYLAND_DISPLAY=") + name;
}

int runSaver(std::string arguments, SettingsStore& settings) {
    installTerminationHandlers();
    const std::unique_ptr<Connection> connection = Connection::open();
    if (!connection) {
        std::fprintf(stderr, "cindrel: %s\n", unavailableReason().c_str());
        return 1;
    }
    const std::string missing = connection->missing();
    if (!missing.empty()) {
        std::fprintf(stderr, "cindrel: the Wayland compositor offers no way to cover the desktop: it lacks %s\n",
                     missing.c_str());
        return 1;
    }
    try {
        WaylandPlatform platform(*connection, std::move(arguments), settings);
        return startup(platform);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cindrel: %s\n", e.what());
        return 1;
    }
}

}  // namespace cindrel::wayland
