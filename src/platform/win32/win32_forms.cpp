// Forms on Win32.
//  - the form: a dialog from an empty in-memory template (DefDlgProc gives Tab
//    order, focus keeping and default-button looks), sized from its table in
//    twips at the screen's logical DPI (the table gives the inner area);
//    caption, close box only with a control box, minimise and maximise boxes as
//    the table says, resizable frame when sizable, in the taskbar only when the
//    table says; a close however it comes (close box, system menu, Alt+F4)
//    presses the table's close button; owned by the caller's window when /c named one; the icon
//    resource's large and small (16 px) images in the title bar
//  - DPI: on WM_DPICHANGED the form and every control are laid out again from
//    their twips at the new resolution, with fonts made for it
//  - controls: STATIC (labels), BUTTON (push buttons, check boxes, group boxes
//    for frames) and EDIT, all children of the form at their frame's offset;
//    tab stops in tab order, each label that names one just before it (Active
//    Accessibility names an uncaptioned control by the label before it in the
//    z-order), frames beneath what they hold; a check box without a caption
//    answers Active Accessibility with its label's text, as the system looks
//    for a label only for controls that have no caption property (a frame
//    without one has no name: what it holds says it)
//  - colours: WM_CTLCOLORDLG/STATIC/EDIT/BTN from the table; labels and frames
//    without colours of their own stand on their container's background in the
//    classic window text (black: the background is fixed, so its text is too),
//    other controls keep the system's look; under High Contrast
//    (SPI_GETHIGHCONTRAST) every colour is the system's, backgrounds too, with
//    no visual styles, and a change of either while the form is open
//    (WM_SYSCOLORCHANGE, WM_SETTINGCHANGE) repaints it; fonts per control, falling back to the
//    form's
//  - events: BN_CLICKED -> click, EN_CHANGE -> change, EN_SETFOCUS and
//    WM_SETFOCUS -> gotFocus, WM_CHAR -> keyPress (controls are subclassed)
//  - setValue fires click when the value changes; setText fires change once
//  - showModal: disables the owner, runs its own loop with IsDialogMessage for
//    Tab and access keys; Enter on a focused push button is its key press (13)
//    and then its click, elsewhere it presses the default button; Esc presses
//    the cancel button; neither does anything without those buttons
#include "win32_forms.h"

#include <commctrl.h>

#include "win32_accessible.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

namespace cindrel::win32 {

FormStack::~FormStack() {
    if (hiddenOwner_) DestroyWindow(hiddenOwner_);
}

HWND FormStack::hiddenOwner(HINSTANCE instance) {
    if (!hiddenOwner_)
        hiddenOwner_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       instance, nullptr);
    return hiddenOwner_;
}

namespace {

int logicalDpi(int axis) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, axis);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

constexpr int kFirstControlId = 100;

// A user32 function of a newer Windows than the oldest the program runs on
// (Windows 7), or null there.
template <class Function>
Function newerUser32(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// SetWindowTheme, from the system folder's uxtheme.dll: not a Known DLL, so
// an import would have Windows look for it beside the saver first. Null
// when it cannot be had.
using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
SetTheme setWindowTheme() {
    static const SetTheme loaded = []() -> SetTheme {
        char path[MAX_PATH];
        const UINT length = GetSystemDirectoryA(path, MAX_PATH);
        if (length == 0 || length + sizeof "\\uxtheme.dll" > MAX_PATH) return nullptr;
        lstrcatA(path, "\\uxtheme.dll");
        HMODULE module = LoadLibraryA(path);
        return module ? reinterpret_cast<SetTheme>(reinterpret_cast<void*>(GetProcAddress(module, "SetWindowTheme")))
                      : nullptr;
    }();
    return loaded;
}

// Whether the user has asked for High Contrast: then the forms draw in the
// system's colours only, as Windows asks of every program.
bool highContrast() {
    HIGHCONTRASTA hc{};
    hc.cbSize = sizeof hc;
    if (SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON)) return true;
#ifdef CINDREL_TEST_HOOKS
    // Test builds: Wine answers every SPI_GETHIGHCONTRAST with "off", so the
    // flag is also read where Windows keeps it for the user.
    char flags[16] = {};
    DWORD size = sizeof flags - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Accessibility\\HighContrast", "Flags", RRF_RT_REG_SZ,
                     nullptr, flags, &size) == ERROR_SUCCESS)
        return (std::strtoul(flags, nullptr, 10) & HCF_HIGHCONTRASTON) != 0;
#endif
    return false;
}

struct Control;
class Win32Form;

struct Control {
    const ControlEntry* entry = nullptr;
    Win32Form* form = nullptr;
    HWND hwnd = nullptr;
    int id = 0;
    HBRUSH brush = nullptr;  // its own background, when it paints one
};

class Win32Form final : public Form {
public:
    Win32Form(HINSTANCE instance, FormStack& forms, const FormTable& table, FormEvents& events);
    ~Win32Form() override;

    void move(int leftTwips, int topTwips) override;
    int value(std::string_view checkBox) override;
    void setValue(std::string_view checkBox, int value) override;
    std::string text(std::string_view control) override;
    void setText(std::string_view textBox, std::string_view text) override;
    bool enabled(std::string_view control) override;
    void setEnabled(std::string_view control, bool on) override;
    void setFocus(std::string_view control) override;
    void setSelection(std::string_view textBox, int start, int length) override;
    void showModal() override;
    void close() override;

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR colours(UINT message, HDC dc, HWND control);
    void command(int id, int code);
    bool handleKey(const MSG& message);
    void press(const Control& button);
    void focus(HWND control);

    void createControls(HINSTANCE instance);
    void followVisualStyles();
    std::vector<const ControlEntry*> frames(const ControlEntry& control) const;
    POINT origin(const ControlEntry& control) const;
    RECT pixels(int left, int top, int width, int height) const;
    void place(const Control& control);
    SIZE outerSize() const;
    // Sizes the window so that its inner area is the table's; moves it to `at` if given.
    void fitToTable(const POINT* at);
    void changeDpi(int dpiX, int dpiY, const RECT* suggested);
    HFONT font(const Font& wanted);
    Control* find(std::string_view name);
    Control* find(HWND hwnd);
    Control* withRole(ButtonRole role);
    Control* container(const ControlEntry& control);

    const FormTable& table_;
    FormEvents& events_;
    FormStack& forms_;
    HWND hwnd_ = nullptr;
    DWORD style_ = 0, exStyle_ = 0;
    int dpiX_, dpiY_;
    HBRUSH back_;
    std::vector<Control> controls_;
    struct CachedFont {
        std::string face;
        double points;
        bool bold;
        HFONT font;
    };
    std::vector<CachedFont> fonts_;
    bool highContrast_ = highContrast();
    bool modal_ = false;
    bool closed_ = false;
    int changeMuted_ = 0;
    HWND pendingFocus_ = nullptr;
};

Win32Form::Win32Form(HINSTANCE instance, FormStack& forms, const FormTable& table,
                     FormEvents& events)
    : table_(table),
      events_(events),
      forms_(forms),
      dpiX_(logicalDpi(LOGPIXELSX)),
      dpiY_(logicalDpi(LOGPIXELSY)),
      back_(CreateSolidBrush(table.back)) {
    // No WS_CLIPCHILDREN: a group box paints only its line and caption, and the
    // form paints what lies inside it.
    style_ = WS_POPUP | WS_CAPTION;
    if (table.controlBox) style_ |= WS_SYSMENU;
    if (table.minButton) style_ |= WS_MINIMIZEBOX;
    if (table.maxButton) style_ |= WS_MAXIMIZEBOX;
    if (table.border == FormBorder::Sizable) style_ |= WS_THICKFRAME;
    exStyle_ = table.showInTaskbar ? WS_EX_APPWINDOW : 0;
    // DLGTEMPLATE with no controls, then empty menu, class and title.
    std::vector<WORD> tmpl = {LOWORD(style_), HIWORD(style_), LOWORD(exStyle_), HIWORD(exStyle_),
                              0, 0, 0, 0, 0, 0, 0, 0};
    // An owned window stays above its owner and out of the taskbar; the
    // caller's window, when it named one, owns the first form and is
    // disabled while that is shown.
    HWND owner = forms_.top();
    if (!owner) owner = forms_.caller();
    if (!owner && !table.showInTaskbar) owner = forms_.hiddenOwner(instance);
    CreateDialogIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(tmpl.data()), owner,
                               dialogProc, reinterpret_cast<LPARAM>(this));
    if (!hwnd_) return;
    // The form lays itself out again from its table on a DPI change; the
    // dialog manager's own rescaling (Windows 10 1703 on) would fight it.
    using DpiBehaviour = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
    if (const auto set = newerUser32<DpiBehaviour>("SetDialogDpiChangeBehavior"))
        set(hwnd_, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
    SetWindowTextA(hwnd_, std::string(table.caption).c_str());
    // The program's own icon, the ball: the large image for the taskbar and
    // Alt+Tab, the small one drawn for 16 pixels in the title bar.
    for (const auto& [which, cx, cy] : {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON},
                                        std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}})
        if (HANDLE icon = LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(cx),
                                     GetSystemMetrics(cy), LR_SHARED))
            SendMessageA(hwnd_, WM_SETICON, WPARAM(which), LPARAM(icon));
    SendMessageA(hwnd_, WM_SETFONT, WPARAM(font(table.font)), FALSE);
    fitToTable(nullptr);
    createControls(instance);
    if (highContrast_) followVisualStyles();
}

void Win32Form::followVisualStyles() {
    // Visual styles paint buttons in colours of their own. Windows turns them
    // off under High Contrast, Wine does not: the controls drop them then,
    // and take the default back after. A name of no theme class, as Wine
    // keeps no empty one.
    const SetTheme set = setWindowTheme();
    if (!set) return;
    const wchar_t* none = highContrast_ ? L" " : nullptr;
    for (const Control& c : controls_)
        if (c.hwnd) set(c.hwnd, none, none);
}

void Win32Form::fitToTable(const POINT* at) {
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (at ? 0 : SWP_NOMOVE);
    const SIZE outer = outerSize();
    SetWindowPos(hwnd_, nullptr, at ? at->x : 0, at ? at->y : 0, outer.cx, outer.cy, flags);
    // The frame drawn can differ from the one computed for the resolution
    // (Wine keeps its frames at the system's): measure the inner area, mend.
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int dx = twipsToPixels(table_.width, dpiX_) - client.right;
    const int dy = twipsToPixels(table_.height, dpiY_) - client.bottom;
    if (dx != 0 || dy != 0)
        SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx + dx, outer.cy + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Win32Form::outerSize() const {
    // The table gives the inner area; the window adds its title bar and border,
    // as thick as the resolution makes them where the system can say so.
    RECT outer{0, 0, twipsToPixels(table_.width, dpiX_), twipsToPixels(table_.height, dpiY_)};
    using ForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const auto forDpi = newerUser32<ForDpi>("AdjustWindowRectExForDpi");
    if (!forDpi || !forDpi(&outer, style_, FALSE, exStyle_, UINT(dpiY_)))
        AdjustWindowRectEx(&outer, style_, FALSE, exStyle_);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

RECT Win32Form::pixels(int left, int top, int width, int height) const {
    return {twipsToPixels(left, dpiX_), twipsToPixels(top, dpiY_), twipsToPixels(width, dpiX_),
            twipsToPixels(height, dpiY_)};
}

void Win32Form::place(const Control& c) {
    const POINT at = origin(*c.entry);
    const RECT r = pixels(at.x, at.y, c.entry->width, c.entry->height);
    SetWindowPos(c.hwnd, nullptr, r.left, r.top, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::changeDpi(int dpiX, int dpiY, const RECT* suggested) {
    dpiX_ = dpiX > 0 ? dpiX : 96;
    dpiY_ = dpiY > 0 ? dpiY : 96;
    // New fonts first, the old ones deleted only once no control holds them.
    std::vector<CachedFont> old;
    old.swap(fonts_);
    SendMessageA(hwnd_, WM_SETFONT, WPARAM(font(table_.font)), FALSE);
    for (const Control& c : controls_) {
        if (!c.hwnd) continue;
        SendMessageA(c.hwnd, WM_SETFONT, WPARAM(font(c.entry->font)), FALSE);
        place(c);
    }
    for (CachedFont& f : old) DeleteObject(f.font);
    // Where the system suggests, or where the form is now.
    RECT now{};
    GetWindowRect(hwnd_, &now);
    const POINT at = suggested ? POINT{suggested->left, suggested->top} : POINT{now.left, now.top};
    fitToTable(&at);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

Win32Form::~Win32Form() {
    if (hwnd_) DestroyWindow(hwnd_);
    for (Control& c : controls_)
        if (c.brush) DeleteObject(c.brush);
    for (CachedFont& f : fonts_) DeleteObject(f.font);
    DeleteObject(back_);
}

std::vector<const ControlEntry*> Win32Form::frames(const ControlEntry& control) const {
    // A control sits inside its frame, and the frame perhaps inside another;
    // a name the table lacks ends the chain, and so does a loop.
    std::vector<const ControlEntry*> chain;
    for (std::string_view in = control.container; !in.empty() && chain.size() < table_.controls.size();) {
        const auto frame = std::find_if(table_.controls.begin(), table_.controls.end(),
                                        [&](const ControlEntry& c) { return c.name == in; });
        if (frame == table_.controls.end()) break;
        chain.push_back(&*frame);
        in = frame->container;
    }
    return chain;
}

POINT Win32Form::origin(const ControlEntry& control) const {
    POINT at{control.left, control.top};
    for (const ControlEntry* frame : frames(control)) {
        at.x += frame->left;
        at.y += frame->top;
    }
    return at;
}

void Win32Form::createControls(HINSTANCE instance) {
    const std::size_t count = table_.controls.size();
    controls_.resize(count);
    // Z-order is tab order for the dialog manager, and a frame must lie beneath
    // its contents: tab stops first by tab index, each just after the label
    // that names it (a static is no tab stop, and the system's accessibility
    // takes an uncaptioned control's name from the static before it), then
    // the rest, frames last with the innermost above the ones holding them.
    // Among the rest a later control lies above an earlier one, as the forms
    // draw them: a label that reaches into the next one's rectangle must not
    // cut off its top.
    const auto depth = [&](const ControlEntry& c) { return int(frames(c).size()); };
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    const auto names = [&](const ControlEntry& label) -> const ControlEntry* {
        for (const ControlEntry& c : table_.controls)
            if (c.tabIndex >= 0 && c.labelledBy == label.name) return &c;
        return nullptr;
    };
    const auto rank = [&](std::size_t i) {
        const ControlEntry& c = table_.controls[i];
        if (c.kind == ControlKind::Frame) return std::tuple{2, -depth(c), 0};
        if (c.tabIndex >= 0) return std::tuple{0, c.tabIndex, 1};
        if (const ControlEntry* named = names(c)) return std::tuple{0, named->tabIndex, 0};
        return std::tuple{1, -int(i), 0};
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });

    for (std::size_t i : order) {
        const ControlEntry& s = table_.controls[i];
        Control& c = controls_[i];
        c.entry = &s;
        c.form = this;
        c.id = kFirstControlId + int(i);
        // Every control its own group, so arrow keys do not wander between them.
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP;
        DWORD exStyle = 0;
        if (s.tabIndex >= 0) style |= WS_TABSTOP;
        const char* cls = "BUTTON";
        switch (s.kind) {
            case ControlKind::Label:
                cls = "STATIC";
                style |= SS_NOTIFY | (s.align == Align::Centre ? SS_CENTER
                                      : s.wordWrap             ? SS_LEFT
                                                               : SS_LEFTNOWORDWRAP);
                if (s.border) style |= WS_BORDER;
                break;
            case ControlKind::Frame: style |= BS_GROUPBOX; break;
            case ControlKind::CheckBox: style |= BS_AUTOCHECKBOX; break;
            case ControlKind::TextBox:
                cls = "EDIT";
                style |= ES_AUTOHSCROLL | (s.align == Align::Centre ? ES_CENTER : ES_LEFT);
                exStyle |= WS_EX_CLIENTEDGE;
                break;
            case ControlKind::Button:
                style |= s.role == ButtonRole::Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
                break;
        }
        const POINT at = origin(s);
        const RECT r = pixels(at.x, at.y, s.width, s.height);
        c.hwnd = CreateWindowExA(exStyle, cls, std::string(s.caption).c_str(), style, r.left, r.top, r.right,
                                 r.bottom, hwnd_, reinterpret_cast<HMENU>(INT_PTR(c.id)), instance, nullptr);
        if (!c.hwnd) continue;
        SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageA(c.hwnd, WM_SETFONT, WPARAM(font(s.font)), FALSE);
        if (!s.transparent) c.brush = CreateSolidBrush(s.back);
        if (s.kind == ControlKind::CheckBox)
            SendMessageA(c.hwnd, BM_SETCHECK, s.initialValue ? BST_CHECKED : BST_UNCHECKED, 0);
        if (s.kind == ControlKind::TextBox) SendMessageA(c.hwnd, EM_SETLIMITTEXT, 0, 0);
        if (s.role == ButtonRole::Default) SendMessageA(hwnd_, DM_SETDEFID, WPARAM(c.id), 0);
        SetWindowSubclass(c.hwnd, controlProc, 1, reinterpret_cast<DWORD_PTR>(&c));
    }
}

HFONT Win32Form::font(const Font& wanted) {
    // A control that names nothing of its own uses the form's font.
    const bool own = !wanted.face.empty() || wanted.points > 0 || wanted.bold;
    const Font& f = own ? wanted : table_.font;
    std::string face(f.face.empty() ? table_.font.face : f.face);
    double points = f.points > 0 ? f.points : table_.font.points;
    if (face.empty()) {
        LOGFONTA gui{};
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
        face = gui.lfFaceName;
    }
    if (points <= 0) points = 8;
    for (const CachedFont& c : fonts_)
        if (c.face == face && c.points == points && c.bold == f.bold) return c.font;
    HFONT h = CreateFontA(-int(std::lround(points * dpiY_ / 72.0)), 0, 0, 0,
                          f.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    fonts_.push_back({face, points, f.bold, h});
    return h;
}

Control* Win32Form::find(std::string_view name) {
    for (Control& c : controls_)
        if (c.entry && c.entry->name == name) return &c;
    return nullptr;
}

Control* Win32Form::find(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (Control& c : controls_)
        if (c.hwnd == hwnd) return &c;
    return nullptr;
}

Control* Win32Form::withRole(ButtonRole role) {
    for (Control& c : controls_)
        if (c.hwnd && c.entry->kind == ControlKind::Button && c.entry->role == role) return &c;
    return nullptr;
}

Control* Win32Form::container(const ControlEntry& control) {
    return control.container.empty() ? nullptr : find(control.container);
}

void Win32Form::move(int leftTwips, int topTwips) {
    SetWindowPos(hwnd_, nullptr, twipsToPixels(leftTwips, dpiX_), twipsToPixels(topTwips, dpiY_),
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32Form::value(std::string_view checkBox) {
    const Control* c = find(checkBox);
    switch (SendMessageA(c->hwnd, BM_GETCHECK, 0, 0)) {
        case BST_CHECKED: return 1;
        case BST_INDETERMINATE: return 2;
        default: return 0;
    }
}

void Win32Form::setValue(std::string_view checkBox, int v) {
    Control* c = find(checkBox);
    const int wanted = v == 0 ? 0 : v == 2 ? 2 : 1;
    if (wanted == value(checkBox)) return;
    // Grey needs the three-state style; a click from grey gives a plain box again.
    if (wanted == 2) SendMessageA(c->hwnd, BM_SETSTYLE, BS_AUTO3STATE, TRUE);
    SendMessageA(c->hwnd, BM_SETCHECK,
                 wanted == 0 ? BST_UNCHECKED : wanted == 2 ? BST_INDETERMINATE : BST_CHECKED, 0);
    events_.click(c->entry->name);
}

std::string Win32Form::text(std::string_view control) {
    const Control* c = find(control);
    std::string t(std::size_t(GetWindowTextLengthA(c->hwnd)) + 1, '\0');
    t.resize(std::size_t(GetWindowTextA(c->hwnd, t.data(), int(t.size()))));
    return t;
}

void Win32Form::setText(std::string_view control, std::string_view text) {
    Control* c = find(control);
    // The edit's own EN_CHANGE is held back: a set text runs the change event
    // exactly once, after the text is in place, on every system.
    ++changeMuted_;
    SetWindowTextA(c->hwnd, std::string(text).c_str());
    --changeMuted_;
    events_.change(c->entry->name);
}

bool Win32Form::enabled(std::string_view control) {
    return IsWindowEnabled(find(control)->hwnd);
}

void Win32Form::setEnabled(std::string_view control, bool on) {
    EnableWindow(find(control)->hwnd, on ? TRUE : FALSE);
}

void Win32Form::setFocus(std::string_view control) {
    const Control* c = find(control);
    if (IsWindowVisible(hwnd_))
        focus(c->hwnd);
    else
        pendingFocus_ = c->hwnd;  // given when the form shows
}

void Win32Form::focus(HWND control) {
    // Through the dialog manager, so the default button's look follows the focus.
    SendMessageA(hwnd_, WM_NEXTDLGCTL, WPARAM(control), TRUE);
}

void Win32Form::setSelection(std::string_view textBox, int start, int length) {
    SendMessageA(find(textBox)->hwnd, EM_SETSEL, WPARAM(start), LPARAM(start + length));
}

void Win32Form::showModal() {
    if (!hwnd_) return;
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    forms_.push(hwnd_);
    modal_ = true;
    closed_ = false;

    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    HWND first = pendingFocus_;
    if (!first)
        if (const Control* c = find(table_.firstFocus)) first = c->hwnd;
    pendingFocus_ = nullptr;
    if (first) focus(first);

    MSG message;
    while (!closed_) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(message.wParam));  // for the loop outside this one
            break;
        }
        if (got < 0) break;
        if (handleKey(message) || IsDialogMessageA(hwnd_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    modal_ = false;
    // The owner is enabled again before this form hides, so that it, and not
    // some other program, becomes the active window.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    forms_.pop();
}

void Win32Form::close() {
    closed_ = true;
    if (modal_)
        PostMessageA(hwnd_, WM_NULL, 0, 0);  // wakes the modal loop
    else
        ShowWindow(hwnd_, SW_HIDE);
}

bool Win32Form::handleKey(const MSG& message) {
    if (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd)) return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        const Control* focused = find(GetFocus());
        if (focused && focused->entry->kind == ControlKind::Button) {
            // The focused button sees the Enter as a key press, then is pressed.
            events_.keyPress(focused->entry->name, kEnter);
            if (!closed_) press(*focused);
        } else if (const Control* button = withRole(ButtonRole::Default)) {
            press(*button);
        }
        return true;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        if (const Control* button = withRole(ButtonRole::Cancel)) press(*button);
        return true;
    }
    if (message.message == WM_CHAR) {
        // A character typed on a button is its key press, not an access key.
        const Control* c = find(message.hwnd);
        if (c && (c->entry->kind == ControlKind::Button || c->entry->kind == ControlKind::CheckBox)) {
            DispatchMessageA(&message);
            return true;
        }
    }
    return false;
}

void Win32Form::press(const Control& button) {
    if (!IsWindowEnabled(button.hwnd) || !IsWindowVisible(button.hwnd)) return;
    SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(button.id, BN_CLICKED), LPARAM(button.hwnd));
}

INT_PTR CALLBACK Win32Form::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32Form*>(lParam);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        return FALSE;  // the focus is given when the form shows
    }
    auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (!self) return FALSE;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
        return FALSE;
    }
    return self->handle(message, wParam, lParam);
}

INT_PTR Win32Form::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Under High Contrast the dialog manager's own colours: the system's.
        case WM_CTLCOLORDLG: return highContrast_ ? FALSE : reinterpret_cast<INT_PTR>(back_);
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            if (highContrast_) return FALSE;
            return colours(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
            // High Contrast switched, or the system's colours changed: drawn anew either way.
            if (highContrast() != highContrast_) {
                highContrast_ = !highContrast_;
                followVisualStyles();
            }
            RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            return FALSE;
        case WM_COMMAND:
            if (lParam) command(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_CLOSE:
            // The close box, the system menu's Close or Alt+F4 (which the system
            // offers even without a control box): what the form's close button
            // does, so the settings dialog cancels and the others close.
            if (Control* button = find(table_.closeButton)) press(*button);
            return TRUE;
        case WM_DPICHANGED:
            changeDpi(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return TRUE;
    }
    return FALSE;
}

INT_PTR Win32Form::colours(UINT, HDC dc, HWND hwnd) {
    const Control* c = find(hwnd);
    if (!c) return FALSE;
    const ControlEntry& s = *c->entry;
    const bool labelLike = s.kind == ControlKind::Label || s.kind == ControlKind::Frame;
    if (!labelLike && s.transparent && !s.hasFore) return FALSE;  // the system's look
    SetTextColor(dc, labelLike ? textColour(s) : s.fore);
    if (!s.transparent && c->brush) {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, s.back);
        return reinterpret_cast<INT_PTR>(c->brush);
    }
    if (!labelLike) {
        SetBkColor(dc, GetSysColor(s.kind == ControlKind::TextBox ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(
            GetSysColorBrush(s.kind == ControlKind::TextBox ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    // A label or frame of no colour of its own shows what it stands on.
    const Control* under = container(s);
    while (under && (under->entry->transparent || !under->brush)) under = container(*under->entry);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, under ? under->entry->back : table_.back);
    return reinterpret_cast<INT_PTR>(under ? under->brush : back_);
}

void Win32Form::command(int id, int code) {
    if (id < kFirstControlId || id >= kFirstControlId + int(controls_.size())) return;
    Control& c = controls_[std::size_t(id - kFirstControlId)];
    if (!c.hwnd) return;
    const std::string_view name = c.entry->name;
    if (c.entry->kind == ControlKind::TextBox) {
        if (code == EN_CHANGE && changeMuted_ == 0) events_.change(name);
        if (code == EN_SETFOCUS) events_.gotFocus(name);
        return;
    }
    if (code != BN_CLICKED) return;  // also STN_CLICKED for labels
    if (c.entry->kind == ControlKind::CheckBox &&
        SendMessageA(c.hwnd, BM_GETCHECK, 0, 0) != BST_INDETERMINATE)
        SendMessageA(c.hwnd, BM_SETSTYLE, BS_AUTOCHECKBOX, TRUE);
    events_.click(name);
}

LRESULT CALLBACK Win32Form::controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) {
    const Control& c = *reinterpret_cast<const Control*>(data);
    switch (message) {
        case WM_CHAR:
            c.form->events_.keyPress(c.entry->name, int(wParam));
            break;
        case WM_GETOBJECT:
            if (c.entry->kind == ControlKind::CheckBox && c.entry->caption.empty())
                if (const LRESULT object =
                        namedAccessibleObject(hwnd, accessibleName(c.form->table_, *c.entry), wParam, lParam))
                    return object;
            break;
        case WM_SETFOCUS:
            if (c.entry->kind != ControlKind::TextBox) {  // a text box says so by EN_SETFOCUS
                const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
                c.form->events_.gotFocus(c.entry->name);
                return result;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, controlProc, 1);
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

int logicalDpiX() { return logicalDpi(LOGPIXELSX); }
int logicalDpiY() { return logicalDpi(LOGPIXELSY); }

std::unique_ptr<Form> createForm(HINSTANCE instance, FormStack& forms, const FormTable& table,
                                 FormEvents& events) {
    return std::make_unique<Win32Form>(instance, forms, table, events);
}

}  // namespace cindrel::win32
