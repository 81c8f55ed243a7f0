#include "core/startup/quoted_argument.h"

namespace cindrel {

std::string quotedArgument(std::string_view text) {
    constexpr std::size_t kShown = 60;
    std::size_t end = 0, characters = 0;
    // Characters, not bytes: a UTF-8 sequence is never cut.
    while (end < text.size() && characters < kShown) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        ++characters;
    }
    return "\"" + std::string(text.substr(0, end)) + (end < text.size() ? "\u2026\"" : "\"");
}

}  // namespace cindrel
