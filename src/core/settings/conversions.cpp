/*
 * Turns loosely written text and floating-point values into numbers that stay in range. Text
 * without a number gives 0, and values too large stop at the limit of their type, so the result of
 * the parser can go straight into the 16-bit rounding.
 */
#include "core/settings/conversions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace cindrel {

double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < text.size() && blank(text[i])) ++i;

    // Take the longest prefix of the form [sign] digits [. digits] [e [sign] digits]
    // and hand just that to strtod, so "inf", "nan" and hex never count.
    const std::size_t start = i;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point count, so ".5" is a number while "-" and "." give 0.
    if (mantissa == 0) return 0.0;
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent mark without digits is left out: "5e+" reads as 5.
        if (digits() > 0) end = i;
    }
    std::string number(text.substr(start, end - start));
    // strtod doesn't know 'd' as an exponent mark, so "1d3" is passed on as "1e3".
    for (char& c : number)
        if (c == 'd' || c == 'D') c = 'e';
    const double value = std::strtod(number.c_str(), nullptr);
    return std::isfinite(value) ? value : std::copysign(std::numeric_limits<double>::max(), value);
}

std::int16_t nearest16(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int16_t>::min();
    constexpr double hi = std::numeric_limits<std::int16_t>::max();
    // The limits are tested before the cast, since converting a double outside the 16-bit range is
    // undefined. Within it, 2.5 gives 2 and 3.5 gives 4.
    if (value <= lo) return std::numeric_limits<std::int16_t>::min();
    if (value >= hi) return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::nearbyint(value));  // default rounding: halves to even
}

double floorWhole(double value) { return std::floor(value); }

}  // namespace cindrel
