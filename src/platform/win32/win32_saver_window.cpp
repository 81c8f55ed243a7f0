// The saver window on Win32.
//  - window: WS_POPUP, WS_EX_TOPMOST, WS_EX_TOOLWINDOW (not in the taskbar),
//    caption "Cindrel", hidden until show(); no cursor over it
//  - coverScreen: the virtual screen, every monitor, in physical pixels (the
//    manifest makes the process DPI aware), its origin negative where a monitor
//    lies left of or above the primary; a top-down 32-bit BI_RGB DIB section of
//    that size is the back image (Image::view over its bits), not filled
//  - snapshotDesktop: GetDesktopWindow, GetDC, one BitBlt SRCCOPY from the
//    virtual screen's origin into the DIB, ReleaseDC; then the pad bytes set
//  - show: shows and paints the window, then posts a WM_MOUSEMOVE at the
//    pointer's position so that the first mouse move always anchors
//  - present: copies the listed rectangles to the window at once
//  - yield: paces the steps at 60 a second (FramePacer) with a high-resolution
//    waitable timer in MsgWaitForMultipleObjects, so input ends the wait at
//    once; where Windows has no such timer, a plain timed wait; then drains the
//    message queue with PeekMessage
//  - input: key and button downs and mouse moves call SaverInput; WM_PAINT
//    repaints from the back image; WM_CLOSE (taskkill, the system ending the
//    saver) and WM_QUIT end the run as a key does, and the core unloads it
#include "win32_saver_window.h"

#include <windowsx.h>

#include <algorithm>
#include <functional>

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

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// The virtual screen: the bounding rectangle of every monitor.
RECT virtualScreen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The pacer's clock and wait, with Win32 calls only: no C++ clock or sleep,
// which would link the POSIX thread library and its imports.
class MessageWait final : public FramePacer::Waiter {
public:
    explicit MessageWait(const bool& inputSeen) : inputSeen_(inputSeen) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        frequency_ = frequency.QuadPart;
        // Windows 10 1803 and later; precise to well under a millisecond
        // without raising the system's timer resolution for everyone.
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    }
    ~MessageWait() override {
        if (timer_) CloseHandle(timer_);
    }
    MessageWait(const MessageWait&) = delete;
    MessageWait& operator=(const MessageWait&) = delete;

    FramePacer::Time now() override {
        LARGE_INTEGER count;
        QueryPerformanceCounter(&count);
        const long long seconds = count.QuadPart / frequency_, rest = count.QuadPart % frequency_;
        return std::chrono::seconds(seconds) + FramePacer::Time(rest * 1'000'000'000 / frequency_);
    }

    // Returns true when input arrived; false when the deadline came or other
    // messages were handled (the pacer then waits on).
    bool waitUntil(FramePacer::Time deadline) override {
        const long long ns = std::max<long long>(0, (deadline - now()).count());
        DWORD result;
        if (timer_) {
            LARGE_INTEGER due;
            due.QuadPart = -std::max<long long>(1, ns / 100);  // relative, in 100 ns units
            SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
            result = MsgWaitForMultipleObjects(1, &timer_, FALSE, INFINITE, QS_ALLINPUT);
            if (result == WAIT_OBJECT_0) return false;
            CancelWaitableTimer(timer_);
        } else {
            result = MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD((ns + 999'999) / 1'000'000), QS_ALLINPUT);
            if (result == WAIT_TIMEOUT) return false;
        }
        drain();
        return inputSeen_;
    }

    // Set by the window: handles the queued messages, which may bring input.
    std::function<void()> drain;

private:
    const bool& inputSeen_;
    long long frequency_ = 1;
    HANDLE timer_ = nullptr;
};

class Win32SaverWindow final : public SaverWindow {
public:
    Win32SaverWindow(HINSTANCE instance, SaverInput& input);
    ~Win32SaverWindow() override;

    void coverScreen() override;
    Image& backImage() override { return back_; }
    void snapshotDesktop() override;
    void show() override;
    void present(std::span<const Rect> changed) override;
    void yield() override;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void releaseImage();
    // Handles every queued message, up to a WM_QUIT.
    void drainMessages();

    SaverInput& input_;
    HWND hwnd_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    Image back_;
    RECT area_{};  // the virtual screen when covered
    bool inputSeen_ = false;  // a key, click, move or close since the step's wait began
    MessageWait wait_{inputSeen_};
    FramePacer pacer_;
};

Win32SaverWindow::Win32SaverWindow(HINSTANCE instance, SaverInput& input)
    : input_(input) {
    wait_.drain = [this] { drainMessages(); };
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
    const RECT area = virtualScreen();
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, caption().c_str(), WS_POPUP, area.left,
                            area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance,
                            this);
    memory_ = CreateCompatibleDC(nullptr);
}

Win32SaverWindow::~Win32SaverWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    releaseImage();
    DeleteDC(memory_);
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
    area_ = virtualScreen();
    const int width = area_.right - area_.left, height = area_.bottom - area_.top;
    SetWindowPos(hwnd_, HWND_TOPMOST, area_.left, area_.top, width, height, SWP_NOACTIVATE);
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
    // Not filled: the snapshot writes every pixel.
    back_ = Image::view(static_cast<Pixel*>(bits), width, height, width);
}

void Win32SaverWindow::snapshotDesktop() {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    // The desktop's device context spans the virtual screen in screen coordinates.
    BitBlt(memory_, 0, 0, back_.width(), back_.height(), screen, area_.left, area_.top, SRCCOPY);
    ReleaseDC(desktop, screen);
    GdiFlush();
    // GDI leaves the unused top byte 0; the core's pixels have it set. This is a
    // pass over the DIB in place, not a second copy.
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

void Win32SaverWindow::present(std::span<const Rect> changed) {
    HDC dc = nullptr;
    for (const Rect& rect : changed) {
        const Rect r = intersect(rect, Rect{0, 0, back_.width(), back_.height()});
        if (r.empty()) continue;
        if (!dc) dc = GetDC(hwnd_);
        BitBlt(dc, r.x, r.y, r.width, r.height, memory_, r.x, r.y, SRCCOPY);
    }
    if (!dc) return;
    ReleaseDC(hwnd_, dc);
    GdiFlush();
}

void Win32SaverWindow::yield() {
    inputSeen_ = false;
    pacer_.pace(wait_);
    drainMessages();
}

void Win32SaverWindow::drainMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The run ends as on a key; the quit is left for whoever runs the outer loop.
            input_.keyDown();
            inputSeen_ = true;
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
            inputSeen_ = true;
            input_.keyDown();
            return 0;
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            return 0;  // no menu mode, no beep, no Alt+F4
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            inputSeen_ = true;
            input_.click();
            return 0;
        case WM_MOUSEMOVE:
            inputSeen_ = true;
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
            inputSeen_ = true;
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
