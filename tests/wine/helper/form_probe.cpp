// What the Wine tests ask of a dialog that a screenshot cannot show.
//   form_probe caller
//       shows a window "Caller", prints its handle (decimal, as Windows writes
//       one after /c:) and keeps it up until it is closed, 120 s at most;
//   form_probe owner TITLE HANDLE
//       prints whether the window of that handle is enabled, and whether it
//       owns the shown window titled TITLE: "disabled owns", "enabled other",
//       "enabled none" when no such window is shown;
//   form_probe place TITLE
//       prints the number of monitors, the virtual screen ("virtual X Y W H"),
//       the primary monitor's work area ("primary X Y W H"), the window's
//       rectangle ("window X Y W H") and where its inner area starts ("inner
//       X Y"), in virtual-screen coordinates;
//   form_probe layout TITLE [DPI]
//       first sends the window titled TITLE a WM_DPICHANGED to DPI (with no
//       suggested rectangle: a pointer means nothing in another process), then
//       prints its client size ("client W H") and every control's rectangle in
//       its client area ("ID X Y W H"), in the order of their ids.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

HWND shown(const char* title) {
    HWND w = FindWindowA(nullptr, title);
    while (w && !IsWindowVisible(w)) w = FindWindowExA(nullptr, w, nullptr, title);
    return w;
}

HWND fromText(const char* text) { return reinterpret_cast<HWND>(std::uintptr_t(std::strtoull(text, nullptr, 10))); }

int caller() {
    HWND w = CreateWindowExA(0, "STATIC", "Caller", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!w) return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(w)));
    std::fflush(stdout);
    SetTimer(nullptr, 0, 120000, nullptr);
    MSG m;
    while (IsWindow(w) && GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_TIMER) break;
        DispatchMessageA(&m);
    }
    return 0;
}

int owner(const char* title, HWND window) {
    if (!IsWindow(window)) return 1;
    HWND form = shown(title);
    std::printf("%s %s\n", IsWindowEnabled(window) ? "enabled" : "disabled",
                !form ? "none" : GetWindow(form, GW_OWNER) == window ? "owns" : "other");
    return 0;
}

int place(const char* title) {
    HWND form = shown(title);
    if (!form) return 1;
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
    RECT w;
    GetWindowRect(form, &w);
    POINT inner{0, 0};
    ClientToScreen(form, &inner);
    const RECT& a = primary.rcWork;
    std::printf("monitors %d\nvirtual %d %d %d %d\nprimary %ld %ld %ld %ld\nwindow %ld %ld %ld %ld\ninner %ld %ld\n",
                GetSystemMetrics(SM_CMONITORS), GetSystemMetrics(SM_XVIRTUALSCREEN),
                GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                GetSystemMetrics(SM_CYVIRTUALSCREEN), a.left, a.top, a.right - a.left, a.bottom - a.top, w.left,
                w.top, w.right - w.left, w.bottom - w.top, inner.x, inner.y);
    return 0;
}

BOOL CALLBACK collect(HWND child, LPARAM into) {
    reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
    return TRUE;
}

int layout(const char* title, int dpi) {
    HWND form = shown(title);
    if (!form) return 1;
    if (dpi > 0) SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
    RECT client;
    GetClientRect(form, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    std::vector<HWND> children;
    EnumChildWindows(form, collect, reinterpret_cast<LPARAM>(&children));
    std::sort(children.begin(), children.end(),
              [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    for (HWND child : children) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
        std::printf("%d %ld %ld %ld %ld\n", GetDlgCtrlID(child), r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "caller") == 0) return caller();
    if (argc == 4 && std::strcmp(argv[1], "owner") == 0) return owner(argv[2], fromText(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "place") == 0) return place(argv[2]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "layout") == 0)
        return layout(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
    std::fprintf(stderr, "usage: form_probe caller | owner TITLE HANDLE | place TITLE | layout TITLE [DPI]\n");
    return 2;
}
