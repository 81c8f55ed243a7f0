// The folder pictures' decoder on any bytes: no crash, no undefined behaviour,
// and a picture it returns is one of a size it allows.
#include <cstdint>
#include <string_view>

#include "check.h"
#include "services/xscreensaver/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    cindrel::xscreensaver::pngIsWhole(bytes);
    if (const auto picture = cindrel::xscreensaver::decodePicture(bytes, 64, 48)) {
        FUZZ_CHECK(picture->width() > 0 && picture->height() > 0);
        FUZZ_CHECK((long long)picture->width() * picture->height() <= 1LL << 26);
    }
    return 0;
}
