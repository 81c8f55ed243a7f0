#pragma once
// Names for Active Accessibility that the system cannot find by itself.
#include <windows.h>

#include <string>

namespace cindrel::win32 {

// The answer to a control's WM_GETOBJECT: for its client object, the
// system's own accessible object for it with `name` as its name; 0 (the
// system's answer) for any other object, or when the accessibility library
// cannot be had.
LRESULT namedAccessibleObject(HWND control, const std::string& name, WPARAM wParam, LPARAM lParam);

}  // namespace cindrel::win32
