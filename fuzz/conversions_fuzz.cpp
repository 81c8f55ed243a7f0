// The text-to-number conversions on any text, and the 16-bit rounding on any
// double: no crash, no undefined behaviour, and the properties the saver and
// the dialog rely on.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/memory/memory_platform.h"
#include "core/settings/conversions.h"
#include "core/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cindrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const double value = leadingNumber(text);
    FUZZ_CHECK(std::isfinite(value));
    FUZZ_CHECK(leadingNumber(" \t" + std::string(text)) == value);  // leading blanks are skipped
    FUZZ_CHECK(textToInt16(text) == nearest16(value));
    FUZZ_CHECK(floorWhole(value) <= value && value - floorWhole(value) <= 1);
    const std::int16_t speed = clampSpeed(textToInt16(text));
    FUZZ_CHECK(speed >= 1 && speed <= 10);

    // The same bytes as a double, NaN and infinities included.
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        const std::int16_t n = nearest16(raw);
        if (std::isnan(raw)) FUZZ_CHECK(n == 0);
        else if (raw >= -32768.5 && raw <= 32767.5) FUZZ_CHECK(std::fabs(raw - n) <= 0.5);
        else FUZZ_CHECK(n == (raw < 0 ? -32768 : 32767));
    }

    // The three settings texts, cut from the input at newlines, as the saver reads them.
    memory::MemoryPlatform store(Image(1, 1));
    const std::string_view keys[] = {keys::kSensy, keys::kCrazy, keys::kSpeed};
    std::string_view rest = text;
    for (std::string_view key : keys) {
        const std::size_t end = rest.find('\n');
        store.putSetting(key, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const SaverSettings s = readSaverSettings(store);
    FUZZ_CHECK(std::isfinite(s.sensy) && std::isfinite(s.crazy));
    FUZZ_CHECK(s.speed >= 1 && s.speed <= 10);
    return 0;
}
