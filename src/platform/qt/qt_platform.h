#pragma once
// The Linux platform: Qt 6 Widgets on X11.
//
// Implements Platform from its parts: QtSystem (qt_system.cpp), QtSettingsStore
// (qt_settings.cpp), the saver window (qt_saver_window.cpp, or for a hack
// x11_hack_window.cpp), forms (qt_forms.cpp); the primary screen's work area
// in twips at its logical DPI; no saver window of its own while another saver
// shows on the display (X11SaverClaim); one line on standard error before the
// first form when no face of the forms' width is installed.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "qt_settings.h"
#include "qt_system.h"
#include "x11_saver_claim.h"

namespace cindrel::qt {

class QtPlatform final : public Platform {
public:
    // `arguments`: the text after the program's name. Needs a QApplication.
    explicit QtPlatform(std::string arguments);
    // As an xscreensaver hack: the saver window is the X window `hackWindow` (0: the root).
    QtPlatform(std::string arguments, std::uint32_t hackWindow);

    System& system() override { return system_; }
    SettingsStore& settings() override { return settings_; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;
    Rect workAreaTwips() override;

private:
    std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) override;
    bool facesChecked_ = false;

    QtSystem system_;
    QtSettingsStore settings_;
    X11SaverClaim saverClaim_;
    std::optional<std::uint32_t> hackWindow_;
};

}  // namespace cindrel::qt
