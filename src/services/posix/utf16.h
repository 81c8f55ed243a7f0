#pragma once
// UTF-8 and UTF-16 as Qt converts them, for the settings file's reader and
// writer: the names and values of an INI file are UTF-16 code units to
// QSettings, so they are here too, and sort as they sort there.
//
// Implements:
// - UTF-8 to UTF-16: a byte that does not start a valid sequence (overlong, a
//   surrogate, beyond U+10FFFF, cut short) becomes one U+FFFD and the next
//   byte is tried afresh; a byte-order mark at the very start is dropped; the
//   stateful form keeps a sequence cut short at the end of one piece for the
//   next piece (never shown if none comes);
// - UTF-16 to UTF-8: a surrogate without its partner becomes '?'.
#include <string>
#include <string_view>

namespace cindrel::posix {

using Utf16 = std::u16string;

class Utf8Decoder {
public:
    explicit Utf8Decoder(bool stateful) : stateful_(stateful) {}
    void decode(std::string_view piece, Utf16& out);

private:
    // One sequence from bytes[i]: false when it is cut short and kept for the next piece.
    bool decodeOne(const std::string& bytes, std::size_t& i, Utf16& out);

    bool stateful_;
    bool started_ = false;
    std::string pending_;
};

Utf16 fromUtf8(std::string_view bytes);
std::string toUtf8(std::u16string_view text);

inline bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace cindrel::posix
