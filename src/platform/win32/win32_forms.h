#pragma once
// Forms on Win32: dialog windows with STATIC, BUTTON and EDIT controls built
// from the control tables, shown modally with their own message loop.
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/platform.h"

namespace cindrel::win32 {

// The forms being shown modally, innermost last: the innermost owns new forms
// and message boxes.
class FormStack {
public:
    FormStack() = default;
    FormStack(const FormStack&) = delete;
    FormStack& operator=(const FormStack&) = delete;
    ~FormStack();

    HWND top() const { return modal_.empty() ? nullptr : modal_.back(); }
    void push(HWND form) { modal_.push_back(form); }
    void pop() { modal_.pop_back(); }
    // A hidden window that owns forms kept out of the taskbar when no form is up.
    HWND hiddenOwner(HINSTANCE instance);
    // The window of the program that asked for the settings dialog (/c:HWND),
    // or null: it owns the first form.
    HWND caller() const { return caller_; }
    void setCaller(HWND window) { caller_ = window; }

private:
    std::vector<HWND> modal_;
    HWND hiddenOwner_ = nullptr;
    HWND caller_ = nullptr;
};

// The screen's logical resolution, in pixels an inch.
int logicalDpiX();
int logicalDpiY();

std::unique_ptr<Form> createForm(HINSTANCE instance, FormStack& forms, const FormTable& table,
                                 FormEvents& events);

}  // namespace cindrel::win32
