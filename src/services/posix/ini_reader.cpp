#include "ini_reader.h"

#include <cctype>
#include <map>
#include <vector>

namespace cindrel::posix {

namespace {

using Text = std::u16string;  // as QSettings holds keys and values: UTF-16 code units
constexpr char16_t kReplacement = 0xFFFD;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isSpecial(char c) { return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\'; }

int hexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
int octValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

void appendCodePoint(Text& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

// UTF-8 to UTF-16 as Qt decodes it: a byte that does not start a valid
// sequence (overlong, a surrogate, beyond U+10FFFF, cut short) becomes one
// U+FFFD and the next byte is tried afresh; a byte-order mark at the very
// start is dropped. With `carry`, a sequence cut short at the end is kept for
// the next call instead (Qt's stateful decoder), and never shown if none comes.
class Utf8Decoder {
public:
    explicit Utf8Decoder(bool stateful) : stateful_(stateful) {}

    void decode(std::string_view chunk, Text& out) {
        std::string bytes = pending_;
        bytes.append(chunk);
        pending_.clear();
        std::size_t i = 0;
        if (!started_ && !bytes.empty()) {
            if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
            started_ = true;
        }
        while (i < bytes.size()) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            int needed = 0;
            char32_t cp = 0, minimum = 0;
            if (b < 0x80) {
                out += char16_t(b);
                ++i;
                continue;
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1, cp = b & 0x1F, minimum = 0x80;
            } else if (b >= 0xE0 && b <= 0xEF) {
                needed = 2, cp = b & 0x0F, minimum = 0x800;
            } else if (b >= 0xF0 && b <= 0xF4) {
                needed = 3, cp = b & 0x07, minimum = 0x10000;
            } else {
                out += kReplacement;
                ++i;
                continue;
            }
            if (i + std::size_t(needed) >= bytes.size()) {
                if (stateful_ && continuationsSoFar(bytes, i + 1)) {
                    pending_ = bytes.substr(i);
                    return;
                }
                out += kReplacement;
                ++i;
                continue;
            }
            bool valid = true;
            for (int k = 1; k <= needed; ++k) {
                const unsigned char c = static_cast<unsigned char>(bytes[i + std::size_t(k)]);
                if ((c & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                cp = (cp << 6) | (c & 0x3F);
            }
            if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                out += kReplacement;
                ++i;
                continue;
            }
            appendCodePoint(out, cp);
            i += std::size_t(needed) + 1;
        }
    }

private:
    static bool continuationsSoFar(std::string_view s, std::size_t from) {
        for (std::size_t k = from; k < s.size(); ++k)
            if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
        return true;
    }

    bool stateful_;
    bool started_ = false;
    std::string pending_;
};

Text fromUtf8(std::string_view bytes) {
    Text out;
    Utf8Decoder(false).decode(bytes, out);
    return out;
}

// UTF-16 to UTF-8 as Qt encodes it: a surrogate without its partner becomes '?'.
std::string toUtf8(const Text& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            out += '?';
            continue;
        }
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
    return out;
}

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A section or key name: '\' is the group separator '/', %XX and %UXXXX a code unit.
void appendUnescapedKey(std::string_view raw, Text& result) {
    const Text decoded = fromUtf8(raw);
    const std::size_t size = decoded.size();
    std::size_t i = 0;
    while (i < size) {
        const char16_t ch = decoded[i];
        if (ch == '\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (ch != '%' || i == size - 1) {
            result += ch;
            ++i;
            continue;
        }
        std::size_t digits = 2, first = i + 1;
        if (decoded[i + 1] == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= size;
        unsigned value = 0;
        for (std::size_t k = first; ok && k < first + digits; ++k) {
            const int h = hexValue(decoded[k]);
            ok = h >= 0;
            value = value * 16 + unsigned(h);
        }
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += char16_t(value);
        i = first + digits;
    }
}

// One logical line from `pos`: its start, its length and where its first
// unquoted '=' is; false when the data has no more lines.
bool readLine(std::string_view data, std::size_t& pos, std::size_t& start, std::size_t& length, long& equals) {
    const std::size_t size = data.size();
    bool inQuotes = false;
    equals = -1;
    start = pos;
    while (start < size && isSpace(data[start])) ++start;
    std::size_t i = start;
    while (i < size) {
        char ch = data[i];
        while (!isSpecial(ch)) {
            if (++i == size) goto done;
            ch = data[i];
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && equals == -1) equals = long(i - 1);
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char next = data[i++];
                if (i < size) {
                    const char after = data[i];
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else {  // ';'
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
                while (i < size && isSpace(data[i])) ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    length = i - start;
    return length > 0;
}

void chopTrailingBlanks(Text& s, std::size_t limit) {
    while (s.size() > limit && (s.back() == u' ' || s.back() == u'\t')) s.pop_back();
}

// A value's text: quotes, escapes, blanks; a list when an unquoted comma splits it.
bool unescapeValue(std::string_view str, Text& text, std::vector<Text>& list) {
    static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                           {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false, inQuotes = false, quoted = false;
    char16_t escaped = 0;
    std::size_t i = 0;
    std::size_t chopLimit = 0;
    Utf8Decoder decoder(true);
    const auto skipBlanks = [&] {
        while (i < str.size() && (str[i] == ' ' || str[i] == '\t')) ++i;
    };
    enum class State { Normal, Hex, Oct, End } state = State::Normal;
    skipBlanks();
    chopLimit = text.size();
    while (state != State::End) {
        if (state == State::Hex || state == State::Oct) {
            const int digit = i < str.size() ? (state == State::Hex ? hexValue(char16_t(static_cast<unsigned char>(str[i])))
                                                                   : octValue(str[i]))
                                             : -1;
            if (digit >= 0) {
                escaped = char16_t((escaped << (state == State::Hex ? 4 : 3)) + digit);
                ++i;
                continue;
            }
            text += escaped;
            state = i < str.size() ? State::Normal : State::End;
            chopLimit = text.size();
            continue;
        }
        if (i >= str.size()) {
            if (!quoted) chopTrailingBlanks(text, chopLimit);
            state = State::End;
            continue;
        }
        const char c = str[i];
        if (c == '\\') {
            ++i;
            if (i >= str.size()) {
                state = State::End;
                continue;
            }
            const char ch = str[i++];
            bool simple = false;
            for (const auto& e : kEscapes)
                if (ch == e[0]) {
                    text += char16_t(static_cast<unsigned char>(e[1]));
                    simple = true;
                    break;
                }
            if (simple) {
                chopLimit = text.size();
                continue;
            }
            if (ch == 'x') {
                escaped = 0;
                if (i >= str.size()) {
                    state = State::End;
                    continue;
                }
                if (hexValue(char16_t(static_cast<unsigned char>(str[i]))) >= 0) {
                    state = State::Hex;
                    continue;
                }
            } else if (octValue(ch) >= 0) {
                escaped = char16_t(octValue(ch));
                state = State::Oct;
                continue;
            } else if (ch == '\n' || ch == '\r') {
                if (i < str.size() && (str[i] == '\n' || str[i] == '\r') && str[i] != ch) ++i;
            }
            // Any other escaped character is dropped.
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted) chopTrailingBlanks(text, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.push_back(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = text.size();
        } else {
            std::size_t j = i + 1;
            while (j < str.size() && str[j] != '\\' && str[j] != '"' && str[j] != ',') ++j;
            decoder.decode(str.substr(i, j - i), text);
            i = j;
        }
    }
    if (isList) list.push_back(text);
    return isList;
}

bool startsWith(const Text& s, std::u16string_view prefix) { return std::u16string_view(s).starts_with(prefix); }

// What a value's text means: a text, or nothing (missing); QSettings' @-forms.
enum class Kind { Text, Missing, NoText };
Kind interpret(const Text& s, Text& out) {
    out = s;
    if (!startsWith(s, u"@")) return Kind::Text;
    if (s.back() == u')') {
        if (startsWith(s, u"@ByteArray(")) {
            std::string bytes;
            for (std::size_t k = 11; k + 1 < s.size(); ++k) bytes += s[k] <= 0xFF ? char(s[k]) : '?';
            out = fromUtf8(bytes);
            return Kind::Text;
        }
        if (startsWith(s, u"@String(")) {
            out = s.substr(8, s.size() - 9);
            return Kind::Text;
        }
        if (startsWith(s, u"@Variant(") || startsWith(s, u"@DateTime(")) return Kind::NoText;
        const auto arguments = [&](std::size_t open) {
            std::size_t count = 0;
            for (std::size_t k = open + 1; k < s.size(); ++k)
                if (s[k] == u')' || s[k] == u' ') ++count;
            return count;
        };
        if ((startsWith(s, u"@Rect(") && arguments(5) == 4) || (startsWith(s, u"@Size(") && arguments(5) == 2) ||
            (startsWith(s, u"@Point(") && arguments(6) == 2)) {
            out.clear();
            return Kind::NoText;
        }
        if (s == u"@Invalid()") return Kind::Missing;
    }
    if (startsWith(s, u"@@")) out = s.substr(1);
    return Kind::Text;
}

Text normalizedKey(std::string_view key) {
    Text result;
    for (const char16_t c : fromUtf8(key))
        if (c != u'/' || (!result.empty() && result.back() != u'/')) result += c;
    while (!result.empty() && result.back() == u'/') result.pop_back();
    return result;
}

}  // namespace

std::optional<std::string> iniValue(std::string_view data, std::string_view section, std::string_view key) {
    if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);

    // The file's groups, each with its lines; a group written twice is one.
    std::map<Text, std::string> groups;
    Text current;
    std::size_t currentStart = 0, pos = 0, start = 0, length = 0;
    long equals = 0;
    const auto flush = [&] {
        std::string& text = groups[current];
        if (!text.empty()) text += '\n';
        text += data.substr(currentStart, start - currentStart);
    };
    while (readLine(data, pos, start, length, equals)) {
        const std::string_view line = data.substr(start, length);
        if (line.front() != '[') continue;
        flush();
        std::size_t close = line.find(']');
        if (close == std::string_view::npos) close = line.size();
        const std::string_view name = trimmed(line.substr(1, close - 1));
        const auto equalsFolded = [&](std::string_view word) {
            if (name.size() != word.size()) return false;
            for (std::size_t k = 0; k < name.size(); ++k)
                if (std::tolower(static_cast<unsigned char>(name[k])) != word[k]) return false;
            return true;
        };
        current.clear();
        if (!equalsFolded("general")) {
            if (equalsFolded("%general"))
                for (const char c : name.substr(1)) current += char16_t(static_cast<unsigned char>(c));
            else
                appendUnescapedKey(name, current);
            current += u'/';
        }
        currentStart = pos;
    }
    start = data.size();
    flush();

    Text wanted = normalizedKey(section);
    if (!wanted.empty()) wanted += u'/';
    wanted += normalizedKey(key);

    // Only one group is read for a key, as QSettings reads it: for a key in a
    // group, the last group at or before the key in sorted order, if it is a
    // prefix of the key; for a key outside groups, the unnamed group.
    std::map<Text, std::string>::const_iterator group;
    if (wanted.find(u'/') != Text::npos) {
        group = groups.upper_bound(wanted);
        if (group == groups.begin()) return std::nullopt;
        --group;
        if (group->first.empty() || !startsWith(wanted, group->first)) return std::nullopt;
    } else {
        group = groups.begin();
        if (group == groups.end() || !group->first.empty()) return std::nullopt;
    }

    std::optional<std::string> found;
    const std::string_view lines = group->second;
    pos = 0;
    while (readLine(lines, pos, start, length, equals)) {
        if (equals < 0) continue;
        const std::string_view line = lines.substr(start, length);
        const std::size_t at = std::size_t(equals) - start;
        Text name = group->first;
        appendUnescapedKey(trimmed(line.substr(0, at)), name);
        if (name != wanted) continue;
        Text text, value;
        std::vector<Text> list;
        if (unescapeValue(line.substr(at + 1), text, list)) {
            bool variants = false;
            for (Text& item : list)
                if (startsWith(item, u"@")) {
                    if (item.size() < 2 || item[1] != u'@') variants = true;
                }
            if (variants) {
                // A list of Qt's other values has no text.
                found = std::string();
                continue;
            }
            Text joined;
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (k) joined += u", ";
                joined += startsWith(list[k], u"@@") ? list[k].substr(1) : list[k];
            }
            found = toUtf8(joined);
            continue;
        }
        switch (interpret(text, value)) {
            case Kind::Text: found = toUtf8(value); break;
            case Kind::Missing: found.reset(); break;
            case Kind::NoText: found = std::string(); break;
        }
    }
    return found;
}

}  // namespace cindrel::posix
