/*
 * Converts text between UTF-8 and UTF-16 in both directions. Decoding joins any bytes held back
 * from the previous piece to the new one, then takes one sequence at a time, appending to the
 * caller's output without clearing it. Encoding pairs surrogates into code points first and then
 * writes each as one to four bytes. Malformed input is replaced, not reported, so callers get no
 * error from either direction.
 */
#include "utf16.h"

namespace cindrel::posix {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void appendCodePoint(Utf16& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        // U+1F600 less 0x10000 is 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten,
        // 0x200, give 0xDE00.
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

bool continuationsSoFar(std::string_view s, std::size_t from) {
    for (std::size_t k = from; k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
    return true;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool Utf8Decoder::decodeOne(const std::string& bytes, std::size_t& i, Utf16& out) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    int needed = 0;
    char32_t cp = 0, minimum = 0;
    if (b < 0x80) {
        out += char16_t(b);
        ++i;
        return true;
    }
    if (b >= 0xC2 && b <= 0xDF) needed = 1, cp = b & 0x1F, minimum = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) needed = 2, cp = b & 0x0F, minimum = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) needed = 3, cp = b & 0x07, minimum = 0x10000;
    // The last byte needed lies past the end. A tail E2 82 can still be completed and is kept; E2
    // 41 cannot, so its E2 is replaced at once.
    if (needed > 0 && i + std::size_t(needed) >= bytes.size()) {
        if (stateful_ && continuationsSoFar(bytes, i + 1)) {
            pending_ = bytes.substr(i);
            return false;
        }
        needed = 0;
    }
    bool valid = needed > 0;
    for (int k = 1; valid && k <= needed; ++k) {
        const unsigned char c = static_cast<unsigned char>(bytes[i + std::size_t(k)]);
        valid = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. Only its first byte
    // is consumed, and the two stray continuation bytes then fail too, giving three replacements.
    if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out += kReplacement;
        ++i;
        return true;
    }
    appendCodePoint(out, cp);
    i += std::size_t(needed) + 1;
    return true;
}

void Utf8Decoder::decode(std::string_view piece, Utf16& out) {
    std::string bytes = pending_;
    bytes.append(piece);
    // Cleared before the loop, because decodeOne may store a new unfinished tail here.
    pending_.clear();
    std::size_t i = 0;
    if (!started_ && !bytes.empty()) {
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
        started_ = true;
    }
    while (i < bytes.size())
        if (!decodeOne(bytes, i, out)) return;
}

Utf16 fromUtf8(std::string_view bytes) {
    Utf16 out;
    Utf8Decoder(false).decode(bytes, out);
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // Skips the low half, already used in this pair.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            out += '?';
            continue;
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace cindrel::posix
