// What a screen reader is told about a dialog's controls, through Microsoft
// Active Accessibility (oleacc), beside the z-order it would otherwise go by.
//   form_names TITLE
//       for each child of the shown window titled TITLE, top of the z-order
//       first, prints one line "CLASS<TAB>TEXT<TAB>STOP<TAB>NAME<TAB>BEFORE":
//       its window class and text, "tabstop" or "-", the name its standard
//       accessible object gives ("?" when there is none), and the class and
//       text of the control just before it in the z-order ("-" for the first).
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

HWND shown(const char* title) {
    HWND w = FindWindowA(nullptr, title);
    while (w && !IsWindowVisible(w)) w = FindWindowExA(nullptr, w, nullptr, title);
    return w;
}

std::string text(HWND w) {
    char buffer[512] = {};
    GetWindowTextA(w, buffer, int(sizeof buffer));
    return buffer;
}

std::string className(HWND w) {
    char buffer[64] = {};
    GetClassNameA(w, buffer, int(sizeof buffer));
    return buffer;
}

std::string utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 1), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::string accessibleName(HWND w) {
    IAccessible* object = nullptr;
    // __uuidof, not IID_IAccessible: mingw-w64's import library resolves that
    // name to something else, and every object then refuses the interface.
    if (FAILED(AccessibleObjectFromWindow(w, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return "?";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT got = object->get_accName(self, &name);
    object->Release();
    if (got != S_OK || !name) return "?";
    std::string result = utf8(name);
    SysFreeString(name);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: form_names TITLE\n");
        return 2;
    }
    HWND form = shown(argv[1]);
    if (!form) return 1;
    CoInitialize(nullptr);
    std::string before = "-";
    for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const bool stop = (GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) != 0;
        std::printf("%s\t%s\t%s\t%s\t%s\n", className(c).c_str(), text(c).c_str(), stop ? "tabstop" : "-",
                    accessibleName(c).c_str(), before.c_str());
        before = className(c) + " " + text(c);
    }
    CoUninitialize();
    return 0;
}
