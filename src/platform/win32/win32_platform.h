/*
 * Hands the core its window, forms, settings and system services on Win32, with one form stack
 * shared by dialogs and message boxes.
 */
#pragma once
// The Windows backend: the platform's parts on the Win32 API.
#include <windows.h>

#include "platform/platform.h"
#include "win32_forms.h"
#include "win32_settings.h"
#include "win32_system.h"

namespace cindrel::win32 {

class Win32Platform final : public Platform {
public:
    explicit Win32Platform(HINSTANCE instance);

    System& system() override { return system_; }
    SettingsStore& settings() override { return settings_; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;
    Rect workAreaTwips() override;

private:
    std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) override;

    HINSTANCE instance_;
    // Declared before system_, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    FormStack forms_;
    Win32System system_;
    RegistrySettings settings_;
};

}  // namespace cindrel::win32
