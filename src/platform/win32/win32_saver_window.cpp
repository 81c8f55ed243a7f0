// The saver window on Win32.
//  - window: WS_POPUP, WS_EX_TOPMOST, WS_EX_TOOLWINDOW (not in the taskbar),
//    caption "Cindrel", hidden until show(); no cursor over it
//  - coverScreen: (0, 0) to the primary screen's size; a top-down 32-bit BI_RGB
//    DIB section of that size is the back image (Image::view over its bits)
//  - snapshotDesktop: GetDesktopWindow, GetDC, BitBlt SRCCOPY, ReleaseDC
//  - show: shows and paints the window, then posts a WM_MOUSEMOVE at the
//    pointer's position so that the first mouse move always anchors
//  - present: waits for the next refresh (FramePacer at the display's
//    frequency, timeBeginPeriod(1) for precise sleeps), then copies only the
//    changed rectangle to the window
//  - yield: drains the message queue with PeekMessage
//  - input: key and button downs and mouse moves call SaverInput; WM_PAINT
//    repaints from the back image; WM_CLOSE (taskkill, the system ending the
//    saver) and WM_QUIT end the run as a key does, and the core unloads it
#include "win32_saver_window.h"

#include <mmsystem.h>
#include <windowsx.h>

#include "platform/frame_pacer.h"
#include "product.h"

namespace cindrel::win32 {
namespace {

constexpr char kClassName[] = "CindrelSaverWindow";

// The caption: the application title without its "SCRNSAVE:" prefix.
std::string caption() {
    const std::string_view title = kApplicationTitle;
    return std::string(title.substr(title.find(':') + 1));
}

double displayRefreshHz() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    // 0 and 1 stand for the hardware's default rate; the pacer takes 0 as unknown.
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1)
        return mode.dmDisplayFrequency;
    return 0;
}

class Win32SaverWindow final : public SaverWindow {
public:
    Win32SaverWindow(HINSTANCE instance, SaverInput& input);
    ~Win32SaverWindow() override;

    void coverScreen() override;
    Image& backImage() override { return back_; }
    void snapshotDesktop() override;
    void show() override;
    void present(const Rect& changed) override;
    void yield() override;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void releaseImage();

    SaverInput& input_;
    HWND hwnd_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    Image back_;
    FramePacer pacer_;
};

Win32SaverWindow::Win32SaverWindow(HINSTANCE instance, SaverInput& input)
    : input_(input), pacer_(displayRefreshHz()) {
    timeBeginPeriod(1);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExA(instance, kClassName, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
        wc.lpszClassName = kClassName;
        RegisterClassExA(&wc);
    }
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, caption().c_str(),
                            WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                            GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, this);
    memory_ = CreateCompatibleDC(nullptr);
}

Win32SaverWindow::~Win32SaverWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    releaseImage();
    DeleteDC(memory_);
    timeEndPeriod(1);
}

void Win32SaverWindow::releaseImage() {
    back_ = Image();
    if (dib_) {
        SelectObject(memory_, previousBitmap_);
        DeleteObject(dib_);
        dib_ = nullptr;
    }
}

void Win32SaverWindow::coverScreen() {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, width, height, SWP_NOACTIVATE);
    releaseImage();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first, as Image stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib_ || !bits) {
        dib_ = nullptr;
        return;
    }
    previousBitmap_ = SelectObject(memory_, dib_);
    back_ = Image::view(static_cast<Pixel*>(bits), width, height, width);
    back_.fill(kBlack);
}

void Win32SaverWindow::snapshotDesktop() {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    BitBlt(memory_, 0, 0, back_.width(), back_.height(), screen, 0, 0, SRCCOPY);
    ReleaseDC(desktop, screen);
    GdiFlush();
    // GDI leaves the unused top byte 0; the core's pixels have it set.
    for (int y = 0; y < back_.height(); ++y) {
        Pixel* row = back_.row(y);
        for (int x = 0; x < back_.width(); ++x) row[x] |= 0xFF000000u;
    }
}

void Win32SaverWindow::show() {
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    UpdateWindow(hwnd_);
    // Windows reports a mouse move when a window appears under the pointer, but
    // not every system does; a posted one at the same place makes sure the
    // anchor is set where the pointer was when the saver came up. Posted
    // messages come before input in the queue, so it is the first one seen.
    POINT at;
    if (GetCursorPos(&at) && ScreenToClient(hwnd_, &at))
        PostMessageA(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

void Win32SaverWindow::present(const Rect& changed) {
    pacer_.wait();
    const Rect r = intersect(changed, Rect{0, 0, back_.width(), back_.height()});
    if (r.empty()) return;
    HDC dc = GetDC(hwnd_);
    BitBlt(dc, r.x, r.y, r.width, r.height, memory_, r.x, r.y, SRCCOPY);
    ReleaseDC(hwnd_, dc);
    GdiFlush();
}

void Win32SaverWindow::yield() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The run ends as on a key; the quit is left for whoever runs the outer loop.
            input_.keyDown();
            PostQuitMessage(int(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

LRESULT CALLBACK Win32SaverWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32SaverWindow*>(
            reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(self));
    }
    auto* self = reinterpret_cast<Win32SaverWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT Win32SaverWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            input_.keyDown();
            return 0;
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            return 0;  // no menu mode, no beep, no Alt+F4
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            input_.click();
            return 0;
        case WM_MOUSEMOVE:
            input_.mouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return TRUE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd_, &paint);
            const RECT& r = paint.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_, r.left, r.top,
                   SRCCOPY);
            EndPaint(hwnd_, &paint);
            return 0;
        }
        case WM_CLOSE:
            // Asked to end from outside: stop as a key does, so the final erase
            // runs and the cursor and activation are put back; the core destroys it.
            input_.keyDown();
            return 0;
        case WM_NCDESTROY: {
            HWND hwnd = hwnd_;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<SaverWindow> createSaverWindow(HINSTANCE instance, SaverInput& input) {
    return std::make_unique<Win32SaverWindow>(instance, input);
}

}  // namespace cindrel::win32
