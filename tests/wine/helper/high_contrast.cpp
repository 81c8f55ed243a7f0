// Switches the user's High Contrast as Windows' settings do, for the Wine tests.
//   high_contrast black|white|off
// "black" and "white" set the colours of the High Contrast Black or White
// scheme (the system's, at once, and under HKCU\Control Panel\Colors for
// programs started later) and turn High Contrast on; "off" turns it off and
// leaves the colours. High Contrast is switched by SPI_SETHIGHCONTRAST and
// kept where Windows keeps it (HKCU\Control Panel\Accessibility\HighContrast,
// "Flags"); Wine does not carry SPI_SETHIGHCONTRAST out, so this program then
// tells every window itself, as Windows would (WM_SETTINGCHANGE). Prints the
// scheme's colours, "NAME #rrggbb" a line, for the test to compare with.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Element {
    int index;
    const char* name;  // its value's name under Control Panel\Colors
    COLORREF black, white;
};

constexpr Element kScheme[] = {
    {COLOR_WINDOW, "Window", RGB(0, 0, 0), RGB(255, 255, 255)},
    {COLOR_WINDOWTEXT, "WindowText", RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_BTNFACE, "ButtonFace", RGB(0, 0, 0), RGB(255, 255, 255)},
    {COLOR_BTNTEXT, "ButtonText", RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_BTNSHADOW, "ButtonShadow", RGB(128, 128, 128), RGB(128, 128, 128)},
    {COLOR_BTNHIGHLIGHT, "ButtonHilight", RGB(255, 255, 255), RGB(192, 192, 192)},
    {COLOR_3DLIGHT, "ButtonLight", RGB(192, 192, 192), RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, "ButtonDkShadow", RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_GRAYTEXT, "GrayText", RGB(0, 255, 0), RGB(0, 128, 0)},
    {COLOR_HIGHLIGHT, "Hilight", RGB(0, 128, 255), RGB(55, 0, 110)},
    {COLOR_HIGHLIGHTTEXT, "HilightText", RGB(0, 0, 0), RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME, "WindowFrame", RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_ACTIVECAPTION, "ActiveTitle", RGB(0, 0, 255), RGB(0, 0, 0)},
    {COLOR_CAPTIONTEXT, "TitleText", RGB(255, 255, 255), RGB(255, 255, 255)},
    {COLOR_INACTIVECAPTION, "InactiveTitle", RGB(0, 128, 0), RGB(255, 255, 255)},
    {COLOR_INACTIVECAPTIONTEXT, "InactiveTitleText", RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_MENU, "Menu", RGB(0, 0, 0), RGB(255, 255, 255)},
    {COLOR_MENUTEXT, "MenuText", RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_INFOBK, "InfoWindow", RGB(0, 0, 0), RGB(255, 255, 255)},
    {COLOR_INFOTEXT, "InfoText", RGB(255, 255, 255), RGB(0, 0, 0)},
};
constexpr int kElements = int(sizeof kScheme / sizeof kScheme[0]);

void setColours(bool black) {
    int indices[kElements];
    COLORREF values[kElements];
    HKEY colours = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Colors", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &colours,
                    nullptr);
    for (int i = 0; i < kElements; ++i) {
        const COLORREF c = black ? kScheme[i].black : kScheme[i].white;
        indices[i] = kScheme[i].index;
        values[i] = c;
        char text[16];
        std::snprintf(text, sizeof text, "%d %d %d", GetRValue(c), GetGValue(c), GetBValue(c));
        if (colours) RegSetValueExA(colours, kScheme[i].name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                    DWORD(std::strlen(text) + 1));
        std::printf("%s #%02x%02x%02x\n", kScheme[i].name, GetRValue(c), GetGValue(c), GetBValue(c));
    }
    if (colours) RegCloseKey(colours);
    // Sends every window WM_SYSCOLORCHANGE.
    SetSysColors(kElements, indices, values);
}

bool setHighContrast(bool on) {
    // As Windows keeps it: 126 is its flags with High Contrast available, 127 on as well.
    const char* flags = on ? "127" : "126";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Accessibility\\HighContrast", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegSetValueExA(key, "Flags", 0, REG_SZ, reinterpret_cast<const BYTE*>(flags), DWORD(std::strlen(flags) + 1));
    RegCloseKey(key);
    HIGHCONTRASTA hc{};
    hc.cbSize = sizeof hc;
    hc.dwFlags = HCF_AVAILABLE | (on ? HCF_HIGHCONTRASTON : 0);
    if (!SystemParametersInfoA(SPI_SETHIGHCONTRAST, sizeof hc, &hc, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
        SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0, SMTO_ABORTIFHUNG, 5000,
                            nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 2 ? argv[1] : "";
    if (what != "black" && what != "white" && what != "off") {
        std::fprintf(stderr, "usage: high_contrast black|white|off\n");
        return 2;
    }
    if (what != "off") setColours(what == "black");
    return setHighContrast(what != "off") ? 0 : 1;
}
