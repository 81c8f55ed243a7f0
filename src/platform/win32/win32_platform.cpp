// The Windows backend's platform: its parts and factories.
//  - system: Win32System; settings: RegistrySettings (HKCU\Software\...)
//  - createSaverWindow: the full-screen popup of win32_saver_window.cpp
//  - buildForm: a dialog built from the form's table (win32_forms.cpp)
//  - screen size in twips: the primary screen's pixels at its logical DPI
#include "win32_platform.h"

#include <commctrl.h>

#include "win32_saver_window.h"

namespace cindrel::win32 {

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance), system_(forms_) {
    // The manifest asks for common controls 6; this loads them for the forms.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

std::unique_ptr<SaverWindow> Win32Platform::createSaverWindow(SaverInput& input) {
    return win32::createSaverWindow(instance_, input);
}

std::unique_ptr<Form> Win32Platform::buildForm(const FormTable& table, FormEvents& events) {
    return createForm(instance_, forms_, table, events);
}

int Win32Platform::screenWidthTwips() {
    return GetSystemMetrics(SM_CXSCREEN) * kTwipsPerInch / logicalDpiX();
}

int Win32Platform::screenHeightTwips() {
    return GetSystemMetrics(SM_CYSCREEN) * kTwipsPerInch / logicalDpiY();
}

}  // namespace cindrel::win32
