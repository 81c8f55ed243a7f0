// The settings file's reader on any text: no crash, no undefined behaviour,
// and the same answer twice (it holds no state between reads).
#include <cstdint>
#include <string_view>

#include "check.h"
#include "services/posix/ini_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view section : {"Startup", "General", "", "a/b"})
        for (std::string_view key : {"ColorA", "ColorE", "Sensy", "x"}) {
            const auto value = cindrel::posix::iniValue(text, section, key);
            FUZZ_CHECK(value == cindrel::posix::iniValue(text, section, key));
        }
    return 0;
}
