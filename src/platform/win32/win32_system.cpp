// System on Win32.
//  - commandLine: GetCommandLineA after the program's name, quoted or not;
//    an empty one asks for the settings dialog (emptyArgumentConfigures)
//  - callerWindow: the handle after /c, when it names a window
//  - screenSaveActive / setScreenSaveActive: SystemParametersInfoA
//    SPI_GETSCREENSAVEACTIVE / SPI_SETSCREENSAVEACTIVE (17, 0 or 1, NULL, 0),
//    each switch read back so that it reaches the display at once
//  - showCursor: ShowCursor; beep: MessageBeep; messageBox: MessageBoxA, MB_OK
//    with the caller's icon style, owned by the modal form if one is up
//  - clockSeed: the system time in 100 ns units
#include "win32_system.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "win32_forms.h"

namespace cindrel::win32 {

std::string argumentText(const char* line) {
    const char* p = line ? line : "";
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

HWND callerWindow(std::string_view text) {
    if (text.size() < 2 || text[0] != '/' || (text[1] != 'c' && text[1] != 'C')) return nullptr;
    text.remove_prefix(2);
    if (!text.empty() && (text.front() == ':' || text.front() == ' ')) text.remove_prefix(1);
    // The digits up to the first other character; a number too long for any handle is none.
    std::uint64_t handle = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), handle).ec != std::errc() || handle == 0)
        return nullptr;
    const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    return IsWindow(window) ? window : nullptr;
}

std::string Win32System::commandLine() { return argumentText(GetCommandLineA()); }

bool Win32System::screenSaveActive() {
    BOOL active = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    return active != FALSE;
}

void Win32System::setScreenSaveActive(bool on) {
    // Not written to the user profile, and no change broadcast.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, on ? 1 : 0, nullptr, 0);
    // Under Wine the switch is an X request that waits in a buffer for the
    // process's next exchange with the X server; after the last switch of a
    // run there is none, and it would be lost at exit. Reading the state back
    // is such an exchange. On Windows it costs a call.
    screenSaveActive();
}

void Win32System::showCursor(bool show) { ShowCursor(show ? TRUE : FALSE); }

void Win32System::beep() { MessageBeep(MB_OK); }

void Win32System::messageBox(std::string_view text, int style, std::string_view title) {
    const std::string t(text), c(title);
    MessageBoxA(forms_.top(), t.c_str(), c.c_str(), UINT(MB_OK | style));
}

std::uint64_t Win32System::clockSeed() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace cindrel::win32
