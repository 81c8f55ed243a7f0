/*
 * Encodes a square icon as a PNG in memory. pngFile builds the header and the compressed rows in
 * buffers of their own, then chunk appends each after the signature with its length and checksum,
 * which put32 writes high byte first.
 */
#include "png_file.h"

#include <stdexcept>
#include <string_view>

#include <zlib.h>

namespace cindrel::icon {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    put32(out, std::uint32_t(data.size()));
    // Taken after the length, so the CRC below starts at the type.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    put32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

}  // namespace

std::vector<std::uint8_t> pngFile(const IconImage& image) {
    const auto size = std::uint32_t(image.size);
    std::vector<std::uint8_t> header;
    put32(header, size);
    put32(header, size);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, no filter method, no interlace

    std::vector<std::uint8_t> raw;
    for (int y = 0; y < image.size; ++y) {
        raw.push_back(0);  // no filter on this row
        for (int x = 0; x < image.size; ++x) {
            const std::uint32_t p = image.at(x, y);
            // Reorders 0xAARRGGBB into R, G, B, A: 0xFF102030 becomes 10 20 30 FF.
            raw.insert(raw.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)});
        }
    }
    // The worst case for this input. compress2 replaces it with the length really used, and the
    // buffer is cut to that below, or IDAT would carry stray bytes.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the image");
    packed.resize(packedSize);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace cindrel::icon
