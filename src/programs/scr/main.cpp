// The entry point of CINDREL.SCR: the start-up procedure on the Win32 backend.
#include <windows.h>

#include "hooks/instrumented_platform.h"
#include "core/startup/startup.h"
#include "platform/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    cindrel::win32::Win32Platform platform(instance);
    cindrel::InstrumentedPlatform program(platform);
    return cindrel::startup(program.get());
}
