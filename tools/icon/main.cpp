// Draws the program's icon from the ball's pixel maps into the files the
// builds need:
//   cindrel-icon [--ico FILE] [--hicolor DIR] [--pixels DIR]
// --ico      the Windows icon at every size Windows asks for;
// --hicolor  DIR/<N>x<N>/apps/cindrel.png at the hicolor theme's sizes;
// --pixels   DIR/<N>.txt for each Windows size: the icon as the Wine test's
//            helper prints it, one line a row, RRGGBB where opaque, ------
//            where clear.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ico_file.h"
#include "icon_images.h"
#include "png_file.h"

namespace fs = std::filesystem;
using namespace cindrel::icon;

namespace {

// Leaves a file that already holds the bytes alone, so what depends on it is
// not made again.
void write(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    {
        std::ifstream in(path, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in && old == bytes) return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string pixelText(const IconImage& image) {
    std::string text;
    char word[8];
    for (int y = 0; y < image.size; ++y) {
        for (int x = 0; x < image.size; ++x) {
            if (x) text += ' ';
            if (image.opaque(x, y)) {
                std::snprintf(word, sizeof word, "%06X", unsigned(image.at(x, y) & 0xFFFFFF));
                text += word;
            } else {
                text += "------";
            }
        }
        text += '\n';
    }
    return text;
}

int usage() {
    std::fprintf(stderr, "usage: cindrel-icon [--ico FILE] [--hicolor DIR] [--pixels DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ico, hicolor, pixels;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return usage();
        if (option == "--ico") ico = argv[++i];
        else if (option == "--hicolor") hicolor = argv[++i];
        else if (option == "--pixels") pixels = argv[++i];
        else return usage();
    }
    if (ico.empty() && hicolor.empty() && pixels.empty()) return usage();
    try {
        if (!ico.empty() || !pixels.empty()) {
            std::vector<IconImage> images;
            for (int size : kWindowsSizes) images.push_back(drawIcon(size));
            if (!ico.empty()) write(ico, icoFile(images));
            for (const IconImage& image : images)
                if (!pixels.empty()) write(fs::path(pixels) / (std::to_string(image.size) + ".txt"), pixelText(image));
        }
        for (int size : kHicolorSizes)
            if (!hicolor.empty()) {
                const std::string name = std::to_string(size) + "x" + std::to_string(size);
                write(fs::path(hicolor) / name / "apps" / "cindrel.png", pngFile(drawIcon(size)));
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cindrel-icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
