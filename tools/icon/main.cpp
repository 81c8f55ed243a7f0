// Draws the program's icon from the ball's pixel maps into the files the
// builds need, at the sizes given (the build states them once, in CMake):
//   cindrel-icon --sizes N,N,... [--ico FILE] [--hicolor DIR] [--pixels DIR]
// --ico      one Windows icon holding every size;
// --hicolor  DIR/<N>x<N>/apps/cindrel.png for each size;
// --pixels   DIR/<N>.txt for each size: the icon as the Wine test's helper
//            prints it, one line a row, RRGGBB where opaque, ------ where clear.
#include <cstdio>
#include <cstdlib>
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
    std::fprintf(stderr, "usage: cindrel-icon --sizes N,N,... [--ico FILE] [--hicolor DIR] [--pixels DIR]\n");
    return 2;
}

// "16,20,24": each from 1 to 256, the largest an icon file's directory holds.
std::vector<int> sizeList(std::string_view text) {
    std::vector<int> sizes;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string item(text.substr(0, comma));
        char* end = nullptr;
        const long size = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end || size < 1 || size > 256) return {};
        sizes.push_back(int(size));
        text = comma == text.npos ? std::string_view() : text.substr(comma + 1);
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ico, hicolor, pixels;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return usage();
        if (option == "--sizes") {
            sizes = sizeList(argv[++i]);
            if (sizes.empty()) return usage();
        } else if (option == "--ico") ico = argv[++i];
        else if (option == "--hicolor") hicolor = argv[++i];
        else if (option == "--pixels") pixels = argv[++i];
        else return usage();
    }
    if (sizes.empty() || (ico.empty() && hicolor.empty() && pixels.empty())) return usage();
    try {
        std::vector<IconImage> images;
        for (int size : sizes) images.push_back(drawIcon(size));
        if (!ico.empty()) write(ico, icoFile(images));
        for (const IconImage& image : images) {
            const std::string size = std::to_string(image.size);
            if (!pixels.empty()) write(fs::path(pixels) / (size + ".txt"), pixelText(image));
            if (!hicolor.empty()) write(fs::path(hicolor) / (size + "x" + size) / "apps" / "cindrel.png", pngFile(image));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cindrel-icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
