#pragma once
// The Linux platform for a saver run on a Wayland compositor.
//
// Implements Platform from its parts: WaylandSystem (wayland_system.cpp), the
// saver window (wayland_saver_window.cpp) under the session's lock
// (posix::SessionLock, named for WAYLAND_DISPLAY: no window while
// another saver shows on the same compositor), and settings, work area
// and forms as every run has them (posix/run_platform.h, as on X11).
#include <string>

#include "services/posix/run_platform.h"
#include "services/posix/session_lock.h"
#include "wayland_system.h"

namespace cindrel::wayland {

class Connection;

// The session lock's name for one kind of holder: <kind>-<display>, the
// display being WAYLAND_DISPLAY's name (which may be a path: '/' becomes '_').
inline constexpr const char* kSaverLock = "cindrel";         // one saver per session
inline constexpr const char* kWatcherLock = "cindrel-idle";  // one watcher, --idle
std::string sessionLockName(const char* kind);

class WaylandPlatform final : public posix::RunPlatform {
public:
    // `portal`: the portal path's windows and snapshot instead of layer-shell's and screencopy's.
    WaylandPlatform(Connection& connection, std::string arguments, bool portal);

    System& system() override { return system_; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;

private:
    Connection& connection_;
    WaylandSystem system_;
    posix::SessionLock lock_;
    bool portal_;
};

}  // namespace cindrel::wayland
