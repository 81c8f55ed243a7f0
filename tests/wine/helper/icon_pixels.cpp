// Prints an icon of a program as Windows loads it: icon_pixels FILE SIZE loads
// icon 1 of FILE at SIZE x SIZE pixels and prints one line a row, top row
// first, one word a pixel: RRGGBB where the icon is opaque, "------" where it
// is clear.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The bitmap's pixels as 32-bit words, top row first.
std::vector<DWORD> pixels(HDC dc, HBITMAP bitmap, int size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> words(std::size_t(size) * std::size_t(size));
    if (!bitmap || GetDIBits(dc, bitmap, 0, UINT(size), words.data(), &info, DIB_RGB_COLORS) != size)
        words.clear();
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_pixels FILE SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
    ICONINFO parts{};
    if (!icon || !GetIconInfo(icon, &parts)) return 1;
    HDC dc = GetDC(nullptr);
    const std::vector<DWORD> colour = pixels(dc, parts.hbmColor, size);
    const std::vector<DWORD> mask = pixels(dc, parts.hbmMask, size);
    ReleaseDC(nullptr, dc);
    if (colour.empty() || mask.empty()) return 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(size) + std::size_t(x);
            // The mask is white where the icon lets the background through.
            if (mask[i] & 0xFFFFFF)
                std::printf("%s------", x ? " " : "");
            else
                std::printf("%s%06lX", x ? " " : "", static_cast<unsigned long>(colour[i] & 0xFFFFFF));
        }
        std::printf("\n");
    }
    return 0;
}
