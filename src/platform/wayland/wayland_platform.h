#pragma once
// The Linux platform for a saver run on a Wayland compositor.
//
// Implements Platform from its parts: WaylandSystem (wayland_system.cpp), the
// settings store the program hands in (read only in a run), the saver window
// (wayland_saver_window.cpp) under the session's lock (SessionLock: no window
// while another saver shows); no forms: a run shows none, and the dialogs are
// the Qt platform's.
#include <string>

#include "platform/platform.h"
#include "wayland_lock.h"
#include "wayland_system.h"

namespace cindrel::wayland {

class Connection;

class WaylandPlatform final : public Platform {
public:
    // `portal`: the portal path's windows and snapshot instead of layer-shell's and screencopy's.
    WaylandPlatform(Connection& connection, std::string arguments, SettingsStore& settings, bool portal);

    System& system() override { return system_; }
    SettingsStore& settings() override { return settings_; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;
    Rect workAreaTwips() override { return {}; }

private:
    std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) override;

    Connection& connection_;
    WaylandSystem system_;
    SettingsStore& settings_;
    SessionLock lock_;
    bool portal_;
};

}  // namespace cindrel::wayland
