#include "ico_file.h"

#include "png_file.h"

namespace cindrel::icon {

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The mask rows are padded to whole 32-bit words.
std::size_t maskRowBytes(int size) { return std::size_t((size + 31) / 32 * 4); }

std::vector<std::uint8_t> dib(const IconImage& image) {
    const int size = image.size;
    std::vector<std::uint8_t> out;
    // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
    put32(out, 40);
    put32(out, std::uint32_t(size));
    put32(out, std::uint32_t(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // BI_RGB
    put32(out, std::uint32_t(std::size_t(size) * std::size_t(size) * 4 + maskRowBytes(size) * std::size_t(size)));
    for (int i = 0; i < 4; ++i) put32(out, 0);
    // Both bitmaps bottom row first.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) put32(out, image.at(x, y));
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskRowBytes(size), 0);
        for (int x = 0; x < size; ++x)
            if (!image.opaque(x, y)) row[std::size_t(x / 8)] |= std::uint8_t(0x80u >> (x % 8));
        for (int x = size; x < int(row.size()) * 8; ++x) row[std::size_t(x / 8)] |= std::uint8_t(0x80u >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> icoFile(const std::vector<IconImage>& images) {
    std::vector<std::vector<std::uint8_t>> dibs;
    for (const IconImage& image : images) dibs.push_back(image.size >= 256 ? pngFile(image) : dib(image));
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, unsigned(images.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A width and height of 0 stand for 256.
        out.push_back(std::uint8_t(images[i].size & 0xFF));
        out.push_back(std::uint8_t(images[i].size & 0xFF));
        out.push_back(0);  // colours: not a palette image
        out.push_back(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits a pixel
        put32(out, std::uint32_t(dibs[i].size()));
        put32(out, offset);
        offset += std::uint32_t(dibs[i].size());
    }
    for (const auto& d : dibs) out.insert(out.end(), d.begin(), d.end());
    return out;
}

}  // namespace cindrel::icon
