#include "picture_file.h"

#include <png.h>
// jpeglib.h wants FILE and size_t declared before it.
#include <cstdio>
#include <cstddef>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace cindrel::xscreensaver {

namespace {

constexpr long long kMostPixels = 1LL << 26;

Pixel pixelAt(const unsigned char* rgb) { return cindrel::rgb(rgb[0], rgb[1], rgb[2]); }

bool tooLarge(long long width, long long height) {
    return width <= 0 || height <= 0 || width > 65535 || height > 65535 || width * height > kMostPixels;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::optional<Image> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    if (tooLarge(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;  // without alpha: laid on the background below
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    const png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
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

// Warnings about damaged data go nowhere: the hack's standard error is the daemon's log.
void jpegQuiet(j_common_ptr) {}

// Decodes into `picture`, which the caller owns; false on any error.
bool decodeJpeg(std::FILE* file, int fitWidth, int fitHeight, Image& picture) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    error.manager.output_message = jpegQuiet;
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    // The largest reduction that still covers the size it is shown at.
    info.scale_num = 1;
    info.scale_denom = 1;
    for (unsigned denom = 8; denom > 1; denom /= 2)
        if (info.image_width / denom >= unsigned(fitWidth) && info.image_height / denom >= unsigned(fitHeight)) {
            info.scale_denom = denom;
            break;
        }
    jpeg_calc_output_dimensions(&info);
    if (tooLarge(info.output_width, info.output_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    picture = Image(int(info.output_width), int(info.output_height));
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, line, 1) != 1) break;
        Pixel* out = picture.row(y);
        const JSAMPLE* in = line[0];
        for (int x = 0; x < picture.width(); ++x, in += 3) out[x] = pixelAt(in);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::optional<Image> readJpeg(const std::string& path, int fitWidth, int fitHeight) {
    const File file(std::fopen(path.c_str(), "rbe"));
    if (!file) return std::nullopt;
    Image picture;
    if (!decodeJpeg(file.get(), fitWidth, fitHeight, picture)) return std::nullopt;
    return picture;
}

}  // namespace

std::optional<Image> readPictureFile(const std::string& path, int fitWidth, int fitHeight) {
    unsigned char head[8] = {};
    {
        const File file(std::fopen(path.c_str(), "rbe"));
        if (!file || std::fread(head, 1, sizeof head, file.get()) != sizeof head) return std::nullopt;
    }
    if (png_sig_cmp(head, 0, sizeof head) == 0) return readPng(path);
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return readJpeg(path, fitWidth, fitHeight);
    return std::nullopt;
}

}  // namespace cindrel::xscreensaver
