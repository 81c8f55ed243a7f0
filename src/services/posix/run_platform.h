#pragma once
// What the Platform of a Linux run has on X11 and on Wayland alike:
// - settings: the dialogs' INI files, read without a toolkit (ini_settings.h);
// - work area: none (a run places no forms);
// - no forms: /c and /a run in the dialogs program (dialogs_program.h); asked
//   for here anyway, a form throws std::logic_error.
// Each backend adds its System (a RunSystem) and the saver window.
#include <memory>

#include "platform/platform.h"
#include "services/posix/ini_settings.h"

namespace cindrel::posix {

class RunPlatform : public Platform {
public:
    SettingsStore& settings() override { return settings_; }
    Rect workAreaTwips() override { return {}; }

private:
    std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) override;

    IniSettingsStore settings_;
};

}  // namespace cindrel::posix
