#include "wayland.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "startup/startup.h"
#include "wayland_connection.h"
#include "wayland_platform.h"
#include "wayland_portal.h"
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
    bool portal = !connection->layerPath();
#ifdef CINDREL_TEST_HOOKS
    // Test builds: the portal path on a compositor that has both.
    if (const char* path = std::getenv("CINDREL_TEST_WAYLAND_PATH"); path && std::strcmp(path, "portal") == 0)
        portal = true;
#endif
    if (portal && !(connection->toplevelPath() && portalReachable())) {
        std::string missing = connection->toplevelPath() ? std::string() : connection->missing();
        if (!portalReachable())
            missing += std::string(missing.empty() ? "" : ", ") + "a desktop portal (org.freedesktop.portal.Desktop)";
        std::fprintf(stderr, "cindrel: nothing here can cover the Wayland desktop: missing %s\n", missing.c_str());
        return 1;
    }
    try {
        WaylandPlatform platform(*connection, std::move(arguments), settings, portal);
        return startup(platform);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cindrel: %s\n", e.what());
        return 1;
    }
}

}  // namespace cindrel::wayland
