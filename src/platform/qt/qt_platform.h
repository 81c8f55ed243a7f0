#pragma once
// The dialogs' platform on Linux: Qt 6 Widgets (the program cindrel-dialogs).
//
// Implements Platform from its parts: QtSystem (qt_system.cpp), the settings
// store the run reads with too (services/posix/ini_settings.h), forms
// (qt_forms.cpp); the primary screen's work area in twips at its logical DPI; one line on standard error before the first form
// when no face of the forms' width is installed. No saver window: the run is
// the X11 backend's (src/platform/x11/), in the program cindrel.
#include <string>

#include "platform/platform.h"
#include "qt_system.h"
#include "services/posix/ini_settings.h"

namespace cindrel::qt {

class QtPlatform final : public Platform {
public:
    // `arguments`: the text after the program's name. Needs a QApplication.
    explicit QtPlatform(std::string arguments);

    System& system() override { return system_; }
    SettingsStore& settings() override { return settings_; }
    // Never asked for: cindrel-dialogs shows only the dialogs.
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput&) override { return nullptr; }
    Rect workAreaTwips() override;

private:
    std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) override;
    bool facesChecked_ = false;

    QtSystem system_;
    posix::IniSettingsStore settings_;
};

}  // namespace cindrel::qt
