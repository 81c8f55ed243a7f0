/*
 * Builds the INI text in memory from a map of settings; it opens no file itself. iniText first
 * groups the entries by section, then appends each block to a single output string that the append
 * helpers share. Names and values are escaped by different rules: names go through appendName with
 * '%' codes, texts through appendText with backslash escapes and quotes. The order of the output
 * comes from the sorted maps, so the same entries give the same text.
 */
#include "ini_writer.h"

#include <cstdio>

namespace cindrel::posix {

namespace {

bool isHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The callers pass 16-bit units, at most four hex digits, so the result and its final zero fit the
// buffer.
std::string hex(unsigned value, const char* format) {
    char digits[8];
    std::snprintf(digits, sizeof digits, format, value);
    return digits;
}

// A blank becomes %20 and U+20AC becomes %U20AC. A character beyond U+FFFF is two units here, so
// it gives two %U codes.
void appendName(std::string& out, std::u16string_view name) {
    for (const char16_t c : name) {
        if (c == '/')
            out += '\\';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '-' || c == '.')
            out += char(c);
        else if (c <= 0xFF)
            out += "%" + hex(c, "%02X");
        else
            out += "%U" + hex(c, "%04X");
    }
}

// The escape for one code unit, or nothing where it is written as UTF-8.
// `afterHex`: the unit before was written as a \x escape.
std::string escapeFor(std::u16string_view text, std::size_t i, bool afterHex) {
    const char16_t c = text[i];
    // For U+0001 followed by 'b', a plain 'b' would read as part of \x1, so \x1\x62 is written.
    // That is a \x escape again, so a hex digit after it is escaped as well.
    if (afterHex && isHexDigit(c)) return "\\x" + hex(c, "%x");
    switch (c) {
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\f': return "\\f";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case '\v': return "\\v";
        case '"': return "\\\"";
        case '\\': return "\\\\";
        default: break;
    }
    const bool paired = (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ||
                        (isLowSurrogate(c) && i > 0 && isHighSurrogate(text[i - 1]));
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF && !paired)) return "\\x" + hex(c, "%x");
    return {};
}

void appendText(std::string& out, std::u16string_view value) {
    Utf16 text(value);
    if (!text.empty() && text.front() == u'@') text.insert(text.begin(), u'@');
    // `out` already holds the key and any earlier items, so the start of this text is kept for the
    // blank check and the opening quote.
    const std::size_t start = out.size();
    bool quote = false, afterHex = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == ';' || c == ',' || c == '=') quote = true;
        const std::string escape = escapeFor(text, i, afterHex);
        afterHex = escape.starts_with("\\x");
        if (!escape.empty()) {
            out += escape;
        } else if (isHighSurrogate(c)) {
            // Both halves of the pair are converted together, and the extra step skips the low
            // one. escapeFor has already escaped a high surrogate without its partner, so the
            // second unit is there.
            out += toUtf8(text.substr(i, 2));
            ++i;
        } else {
            out += toUtf8(text.substr(i, 1));
        }
    }
    // The size check keeps an empty text from looking at what stands before it: an empty second
    // item would otherwise take the blank of the ", " separator for its own and be quoted.
    if (quote || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, 1, '"');
        out += '"';
    }
}

// An item holding a comma is quoted by appendText, so it stays distinct from the separator. A
// value without items leaves nothing after the '='.
void appendValue(std::string& out, const IniValue& value) {
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out += ", ";
        appendText(out, value.items[i]);
    }
}

void appendSectionName(std::string& out, std::u16string_view section) {
    static constexpr std::u16string_view kGeneral = u"general";
    // Setting bit 0x20 lowers an ASCII capital: 'G' (0x47) becomes 'g' (0x67), so GENERAL matches
    // too, while Generals already fails on its length.
    bool general = section.size() == kGeneral.size();
    for (std::size_t i = 0; general && i < section.size(); ++i)
        general = (section[i] | 0x20) == kGeneral[i];
    // [General] holds the keys without a section, so a section of that name
    // is escaped; the reader takes what follows the '%' as it is.
    if (general) out += '%';
    appendName(out, section);
}

}  // namespace

std::string iniText(const IniEntries& entries) {
    // Section (empty for [General]) to key to value, split at the key's first slash.
    std::map<Utf16, std::map<Utf16, const IniValue*>> sections;
    // Only the first slash splits: "a/b/c" is key "b/c" in section "a", and its line starts with
    // b\c. The maps hold pointers into `entries`, which outlives them.
    for (const auto& [name, value] : entries) {
        const std::size_t slash = name.find(u'/');
        if (slash == Utf16::npos) sections[Utf16()][name] = &value;
        else sections[name.substr(0, slash)][name.substr(slash + 1)] = &value;
    }
    std::string out;
    // The empty section sorts before the others, so [General] comes first when it is there.
    for (const auto& [section, keys] : sections) {
        if (!out.empty()) out += '\n';
        out += '[';
        if (section.empty()) out += "General";
        else appendSectionName(out, section);
        out += "]\n";
        for (const auto& [key, value] : keys) {
            appendName(out, key);
            out += '=';
            appendValue(out, *value);
            out += '\n';
        }
    }
    return out;
}

}  // namespace cindrel::posix
