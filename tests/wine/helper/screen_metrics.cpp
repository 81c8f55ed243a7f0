// Prints what Windows says of the monitors, as the saver sees it (DPI aware):
//   monitors <SM_CMONITORS> virtual <x> <y> <width> <height>
#include <windows.h>

#include <cstdio>

int main() {
    SetProcessDPIAware();
    std::printf("monitors %d virtual %d %d %d %d\n", GetSystemMetrics(SM_CMONITORS),
                GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return 0;
}
