#pragma once
// The saver window on Win32: a topmost popup over the whole screen whose back
// image is a DIB section the core draws into.
#include <windows.h>

#include <memory>

#include "platform/platform.h"

namespace cindrel::win32 {

std::unique_ptr<SaverWindow> createSaverWindow(HINSTANCE instance, SaverInput& input);

}  // namespace cindrel::win32
