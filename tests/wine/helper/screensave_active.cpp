// Prints the system's screen-saver activation, 1 or 0, as SPI_GETSCREENSAVEACTIVE
// reports it. With an argument of 0 or 1 it first switches activation the way
// the saver does (not stored in the profile), so a test can set the state the
// saver will find.
//
// It opens a screen device context first: a program that has not yet touched
// the display has no display driver loaded under Wine, and there the answer
// comes from the registry rather than from the display (on X, the X server's
// screen-saver timeout), which is where a program with windows reads and
// switches it.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    ReleaseDC(nullptr, GetDC(nullptr));
    if (argc > 1) {
        const UINT on = std::strcmp(argv[1], "0") == 0 ? 0 : 1;
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, on, nullptr, 0);
    }
    BOOL active = FALSE;
    if (!SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) return 1;
    std::printf("%d\n", active ? 1 : 0);
    return 0;
}
