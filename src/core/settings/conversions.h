#pragma once
// The numeric conventions shared by the saver and the dialogs.
#include <cstdint>
#include <string_view>

namespace cindrel {

// The number a text starts with: leading blanks skipped, an optional sign,
// digits with an optional decimal point and exponent; 0 when there is none.
double leadingNumber(std::string_view text);

// Nearest integer, halves to even, saturated to the 16-bit range.
std::int16_t nearest16(double value);

// Int: the largest whole number not above the value, still a double (as the
// language's Int is), so the arithmetic around it stays in floating point.
double floorWhole(double value);

}  // namespace cindrel
