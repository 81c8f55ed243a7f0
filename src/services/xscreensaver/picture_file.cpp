#include "picture_file.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "services/posix/bounded_file.h"
#include "services/posix/picture_libraries.h"

namespace cindrel::xscreensaver {

namespace {

constexpr long long kMostPixels = 1LL << 26;
// Far beyond any photograph of kMostPixels, so only a file that is no such
// picture (or a huge one) is refused unread.
constexpr std::size_t kMostBytes = std::size_t(256) << 20;

Pixel pixelAt(const unsigned char* rgb) { return cindrel::rgb(rgb[0], rgb[1], rgb[2]); }

bool tooLarge(long long width, long long height) {
    return width <= 0 || height <= 0 || width > 65535 || height > 65535 || width * height > kMostPixels;
}

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::optional<Image> readPng(std::string_view bytes) {
    const posix::PngLibrary* png = posix::pngLibrary();
    if (!png || !pngIsWhole(bytes)) return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png->png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (tooLarge(image.width, image.height)) {
        png->png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;  // without alpha: laid on the background below
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    const png_color black{0, 0, 0};
    if (!png->png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        png->png_image_free(&image);
        return std::nullopt;
    }
    Image picture(int(image.width), int(image.height));
    const png_byte* in = rgb.data();
    for (int y = 0; y < picture.height(); ++y) {
        Pixel* out = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, in += 3) out[x] = pixelAt(in);
    }
    return picture;
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to decodeJpeg's setjmp, whose frame holds nothing
// with a destructor (the rows are libjpeg's own memory, freed with it).
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1); }

// Messages go nowhere (the hack's standard error is the daemon's log); a
// warning is still counted in num_warnings, and a picture with one (data cut
// short or damaged, which libjpeg fills with grey) is refused.
void jpegQuiet(j_common_ptr) {}

// A CMYK or YCCK JPEG, decoded as CMYK: its pixel in RGB. Adobe's writers
// (whose marker the file carries) store the inks inverted.
Pixel fromCmyk(const JSAMPLE* in, bool inverted) {
    const auto channel = [&](int ink) {
        const int c = inverted ? in[ink] : 255 - in[ink];
        const int k = inverted ? in[3] : 255 - in[3];
        return std::uint8_t((c * k + 127) / 255);
    };
    return cindrel::rgb(channel(0), channel(1), channel(2));
}

// The largest reduction that still covers the size it is shown at.
void chooseScale(jpeg_decompress_struct& info, int fitWidth, int fitHeight) {
    info.scale_num = 1;
    info.scale_denom = 1;
    for (unsigned denom = 8; denom > 1; denom /= 2)
        if (info.image_width / denom >= unsigned(fitWidth) && info.image_height / denom >= unsigned(fitHeight)) {
            info.scale_denom = denom;
            return;
        }
}

// Decodes into `picture`, which the caller owns; false on any error or warning.
bool decodeJpeg(std::string_view bytes, int fitWidth, int fitHeight, Image& picture) {
    const posix::JpegLibrary* jpeg = posix::jpegLibrary();
    if (!jpeg) return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg->jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    error.manager.output_message = jpegQuiet;
    if (setjmp(error.back)) {
        jpeg->jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg->jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    jpeg->jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg->jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    chooseScale(info, fitWidth, fitHeight);
    jpeg->jpeg_calc_output_dimensions(&info);
    if (tooLarge(info.output_width, info.output_height)) {
        jpeg->jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg->jpeg_start_decompress(&info);
    const int components = cmyk ? 4 : 3;
    if (info.output_components != components) {
        jpeg->jpeg_destroy_decompress(&info);
        return false;
    }
    picture = Image(int(info.output_width), int(info.output_height));
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * unsigned(components), 1);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        if (jpeg->jpeg_read_scanlines(&info, line, 1) != 1) break;
        Pixel* out = picture.row(y);
        const JSAMPLE* in = line[0];
        for (int x = 0; x < picture.width(); ++x, in += components)
            out[x] = cmyk ? fromCmyk(in, info.saw_Adobe_marker) : pixelAt(in);
    }
    jpeg->jpeg_finish_decompress(&info);
    const bool whole = error.manager.num_warnings == 0;
    jpeg->jpeg_destroy_decompress(&info);
    return whole;
}

}  // namespace

bool pngIsWhole(std::string_view bytes) {
    const posix::ZlibLibrary* zlib = posix::zlibLibrary();
    if (!zlib) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 8;  // past the signature
    while (at + 12 <= bytes.size()) {
        const std::uint64_t length = bigEndian(data + at);
        if (bytes.size() - at < length + 12) return false;
        const std::size_t end = at + 8 + std::size_t(length);
        const uLong sum = zlib->crc32(zlib->crc32(0, nullptr, 0), data + at + 4, uInt(length + 4));
        if (sum != bigEndian(data + end)) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at = end + 4;
    }
    return false;
}

// A PNG file's first eight bytes.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::optional<Image> decodePicture(std::string_view bytes, int fitWidth, int fitHeight) {
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 8 && std::memcmp(head, kPngSignature, 8) == 0) return readPng(bytes);
    if (bytes.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        Image picture;
        if (!decodeJpeg(bytes, fitWidth, fitHeight, picture)) return std::nullopt;
        return picture;
    }
    return std::nullopt;
}

std::optional<Image> readPictureFile(const std::string& path, int fitWidth, int fitHeight) {
    // Only a regular file, and not a huge one: a FIFO or a device in the
    // folder would block the hack or never end.
    const posix::BoundedRead read = posix::readBounded(path, kMostBytes);
    if (!read.bytes) return std::nullopt;
    return decodePicture(*read.bytes, fitWidth, fitHeight);
}

}  // namespace cindrel::xscreensaver
