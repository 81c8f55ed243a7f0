// The Windows backend's platform: its parts and factories.
//  - system: Win32System; settings: RegistrySettings (HKCU\Software\...)
//  - createSaverWindow: the full-screen popup of win32_saver_window.cpp
//  - buildForm: a dialog built from the form's table (win32_forms.cpp), the
//    first one owned by the window a /c switch named
//  - work area in twips: the primary monitor's, without the taskbar, in
//    virtual-screen coordinates at the logical DPI
#include "win32_platform.h"

#include <commctrl.h>

#include "win32_saver_window.h"

namespace cindrel::win32 {

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance), system_(forms_) {
    // The manifest asks for common controls 6; this loads them for the forms.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    forms_.setCaller(callerWindow(system_.commandLine()));
}

std::unique_ptr<SaverWindow> Win32Platform::createSaverWindow(SaverInput& input) {
    return win32::createSaverWindow(instance_, input);
}

std::unique_ptr<Form> Win32Platform::buildForm(const FormTable& table, FormEvents& events) {
    return createForm(instance_, forms_, table, events);
}

Rect Win32Platform::workAreaTwips() {
    // The primary monitor is the one holding the virtual screen's origin;
    // others may lie left of or above it, at negative coordinates.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) work = monitor.rcWork;
    const int dpiX = logicalDpiX(), dpiY = logicalDpiY();
    return {pixelsToTwips(work.left, dpiX), pixelsToTwips(work.top, dpiY), pixelsToTwips(work.right - work.left, dpiX),
            pixelsToTwips(work.bottom - work.top, dpiY)};
}

}  // namespace cindrel::win32
