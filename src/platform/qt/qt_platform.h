#pragma once
// The Linux platform: Qt 6 Widgets on X11.
//
// Implements Platform from its parts: QtSystem (qt_system.cpp), QtSettingsStore
// (qt_settings.cpp), the saver window (qt_saver_window.cpp), forms
// (qt_forms.cpp); the primary screen's work area in twips at its logical DPI;
// one line on standard error before the first form when no face of the
// forms' width is installed.
#include <string>

#include "platform/platform.h"
#include "qt_settings.h"
#include "qt_system.h"

namespace cindrel::qt {

class QtPlatform final : public Platform {
public:
    // `arguments`: the text after the program's name. Needs a QApplication.
    explicit QtPlatform(std::string arguments);

    System& system() override { return system_; }
    SettingsStore& settings() override { return settings_; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;
    std::unique_ptr<Form> loadForm(const FormTable& table, FormEvents& events) override;
    Rect workAreaTwips() override;

private:
    bool facesChecked_ = false;
    QtSystem system_;
    QtSettingsStore settings_;
};

}  // namespace cindrel::qt
