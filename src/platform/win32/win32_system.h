#pragma once
// System on Win32: the command line, screen-saver activation, the cursor,
// message boxes, the beep and the clock seed.
#include <windows.h>

#include "platform/platform.h"

namespace cindrel::win32 {

class FormStack;

class Win32System final : public System {
public:
    // Message boxes are owned by the form shown modally at the time, if any.
    explicit Win32System(const FormStack& forms) : forms_(forms) {}

    std::string commandLine() override;
    bool screenSaveActive() override;
    void setScreenSaveActive(bool on) override;
    void showCursor(bool show) override;
    void beep() override;
    void messageBox(std::string_view text, int style, std::string_view title) override;
    std::uint64_t clockSeed() override;
    // Windows runs a saver without an argument for the Configure command.
    bool emptyArgumentConfigures() override { return true; }

private:
    const FormStack& forms_;
};

// The argument text of a command line: what follows the program's name (quoted
// or not) and the blanks after it.
std::string argumentText(const char* commandLine);

// The window named by a configure switch, "/c:HWND" or "/c HWND" (a decimal
// handle, as Windows writes it), when it is a window; null for every other
// switch and for a handle of no window.
HWND callerWindow(std::string_view argumentText);

}  // namespace cindrel::win32
