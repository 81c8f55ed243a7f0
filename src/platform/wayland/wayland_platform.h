#pragma once
// The Linux platform for a saver run on a Wayland compositor.
//
// Implements Platform from its parts: WaylandSystem (wayland_system.cpp), the
// dialogs' INI files read without a toolkit (posix/ini_settings.h, as the X11
// run reads them), the saver window (wayland_saver_window.cpp) under the
// session's lock (SessionLock: no window while another saver shows); no forms:
// a run shows none, and /c and /a run in the dialogs program.
#include <string>

#include "platform/platform.h"
#include "platform/posix/ini_settings.h"
#include "wayland_lock.h"
#include "wayland_system.h"

namespace cindrel::wayland {

class Connection;

class WaylandPlatform final : public Platform {
public:
    // `portal`: the portal path's windows and snapshot instead of layer-shell's and screencopy's.
    WaylandPlatform(Connection& connection, std::string arguments, bool portal);

    System& system() override { return system_; }
    SettingsStore& settings() override { return settings_; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;
    Rect workAreaTwips() override { return {}; }

private:
    std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) override;

    Connection& connection_;
    WaylandSystem system_;
    posix::IniSettingsStore settings_;
    SessionLock lock_;
    bool portal_;
};

}  // namespace cindrel::wayland
