/*
 * Turns the text of a settings file into values, either one looked up by section and key or all of
 * them. groupsOf cuts the data into sections with readLine and gathers the lines of each under its
 * unescaped name. forEachEntry then runs readLine over one section's lines, splits each at its '='
 * and hands the right side to meaning, which unescapes it with ValueUnescaper and resolves the
 * @-forms. iniValue does this for the single group that groupFor picks, iniEntries for every
 * group. No state outlives a call.
 */
#include "ini_reader.h"

#include <cctype>
#include <functional>
#include <map>
#include <vector>

namespace cindrel::posix {

namespace {

using Text = Utf16;  // as QSettings holds keys and values

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isSpecial(char c) { return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\'; }

int hexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
int hexValue(char c) { return hexValue(char16_t(static_cast<unsigned char>(c))); }
int octValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A section or key name: '\' is the group separator '/', %XX and %UXXXX a code unit.
void appendUnescapedKey(std::string_view raw, Text& result) {
    // Decoded before unescaping, so that the indexes below count code units and an escape can add
    // one directly.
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
        // A '%' at the very end has no digits after it and stands for itself.
        if (ch != '%' || i == size - 1) {
            result += ch;
            ++i;
            continue;
        }
        // %20 takes two digits and gives a space; %U00E9 takes four, starting one further on, and
        // gives the single unit 0xE9.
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
        // With too few or wrong digits only the '%' is consumed, and what follows is read as
        // ordinary text: "%zz" stays "%zz".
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
    // On return pos is where the next call goes on, while start and equals count from the
    // beginning of data, not of the line.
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
            // Later '=' signs belong to the value; i has already moved past this one, hence i - 1.
            if (!inQuotes && equals == -1) equals = long(i - 1);
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                // Leaves the line end out of the length; the next call skips it as a leading
                // blank. Inside quotes a line end does not stop the line.
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // The character after a backslash is passed over unseen, so an escaped quote,
            // semicolon or line end has no effect here; CR and LF together count as one line end.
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
            // A comment at the start is skipped with the blanks after it, and the line begins anew
            // behind them.
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
                while (i < size && isSpace(data[i])) ++i;
                start = i;
            } else if (!inQuotes) {
                // Stepping back leaves pos on the ';', so the next call finds it at a line's start
                // and skips the rest as a comment: "a=1 ; note" yields "a=1 ".
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    length = i - start;
    // The length is 0 only when nothing but blanks and comments was left.
    return length > 0;
}

void chopTrailingBlanks(Text& s, std::size_t limit) {
    while (s.size() > limit && (s.back() == u' ' || s.back() == u'\t')) s.pop_back();
}

// A value's text: quotes, escapes, blanks; a list when an unquoted comma
// splits it. One pass over the raw text, in the states QSettings' own has.
class ValueUnescaper {
public:
    // Text and list are the caller's and are filled in place, so both must outlive this object.
    ValueUnescaper(std::string_view raw, Text& text, std::vector<Text>& list) : str_(raw), text_(text), list_(list) {}

    // Whether the value is a list (then in the list, else in the text).
    bool run() {
        skipBlanks();
        chopLimit_ = text_.size();
        while (state_ != State::End) {
            // Comes before the end-of-input test, because an escape that reaches the end still has
            // its character to add.
            if (state_ == State::Hex || state_ == State::Oct) digit();
            else if (i_ >= str_.size()) end();
            else if (str_[i_] == '\\') escape();
            else if (str_[i_] == '"') quote();
            else if (str_[i_] == ',' && !inQuotes_) comma();
            else plain();
        }
        // The last item has no comma after it and is added here; "a," therefore gives "a" and an
        // empty item.
        if (isList_) list_.push_back(text_);
        return isList_;
    }

private:
    enum class State { Normal, Hex, Oct, End };

    void skipBlanks() {
        while (i_ < str_.size() && (str_[i_] == ' ' || str_[i_] == '\t')) ++i_;
    }
    void end() {
        // Blanks typed at the end are dropped only from an item without quotes, and never below
        // chopLimit_, so a blank written as an escape survives.
        if (!quoted_) chopTrailingBlanks(text_, chopLimit_);
        state_ = State::End;
    }
    // One more digit of a \x or octal escape, or the escape's end.
    void digit() {
        const int value = i_ >= str_.size() ? -1 : state_ == State::Hex ? hexValue(str_[i_]) : octValue(str_[i_]);
        if (value >= 0) {
            // The cast keeps the low 16 bits, so \x12345 ends as 0x2345; octal \101 goes 1, 8, 65
            // and gives 'A'.
            escaped_ = char16_t((escaped_ << (state_ == State::Hex ? 4 : 3)) + value);
            ++i_;
            return;
        }
        // The first character that is no digit ends the escape and is left for the normal state to
        // read.
        text_ += escaped_;
        state_ = i_ < str_.size() ? State::Normal : State::End;
        chopLimit_ = text_.size();
    }
    void escape() {
        static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                               {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                               {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
        if (++i_ >= str_.size()) {
            state_ = State::End;
            return;
        }
        const char ch = str_[i_++];
        for (const auto& e : kEscapes)
            if (ch == e[0]) {
                text_ += char16_t(static_cast<unsigned char>(e[1]));
                chopLimit_ = text_.size();
                return;
            }
        if (ch == 'x') {
            escaped_ = 0;
            if (i_ >= str_.size()) {
                state_ = State::End;
                return;
            }
            // Without a hex digit after it, \x adds nothing, and reading goes on with the next
            // character.
            if (hexValue(str_[i_]) >= 0) {
                state_ = State::Hex;
                return;
            }
        } else if (octValue(ch) >= 0) {
            escaped_ = char16_t(octValue(ch));
            state_ = State::Oct;
            return;
        } else if (ch == '\n' || ch == '\r') {
            // An escaped line end joins two lines and adds no text; a CR and LF pair is passed
            // over as one.
            if (i_ < str_.size() && (str_[i_] == '\n' || str_[i_] == '\r') && str_[i_] != ch) ++i_;
        }
        // Any other escaped character is dropped.
        chopLimit_ = text_.size();
    }
    void quote() {
        ++i_;
        quoted_ = true;
        inQuotes_ = !inQuotes_;
        if (!inQuotes_) {
            // Blanks after a closing quote have to go here, since end() and comma() chop nothing
            // from a quoted item: in '"a" ,b' the first item is "a".
            skipBlanks();
            chopLimit_ = text_.size();
        }
    }
    // Closes the current item and starts a fresh one; quoted_ is reset because it describes one
    // item, not the whole value.
    void comma() {
        if (!quoted_) chopTrailingBlanks(text_, chopLimit_);
        if (!isList_) {
            isList_ = true;
            list_.clear();
        }
        list_.push_back(text_);
        text_.clear();
        quoted_ = false;
        ++i_;
        skipBlanks();
        chopLimit_ = text_.size();
    }
    void plain() {
        // Starts one further on because the current character is already known to be plain; it may
        // be a comma inside quotes, which would otherwise end the stretch at length zero and stall
        // the loop.
        std::size_t j = i_ + 1;
        while (j < str_.size() && str_[j] != '\\' && str_[j] != '"' && str_[j] != ',') ++j;
        decoder_.decode(str_.substr(i_, j - i_), text_);
        i_ = j;
    }

    std::string_view str_;
    Text& text_;
    std::vector<Text>& list_;
    // chopLimit_ is the length of text_ that chopping must leave alone; it is raised after
    // escapes, closing quotes and skipped blanks.
    std::size_t i_ = 0, chopLimit_ = 0;
    // inQuotes_ flips at every quote, while quoted_ stays set from the first quote of an item to
    // the next comma.
    bool isList_ = false, inQuotes_ = false, quoted_ = false;
    char16_t escaped_ = 0;
    State state_ = State::Normal;
    Utf8Decoder decoder_{true};
};

bool startsWith(const Text& s, std::u16string_view prefix) { return std::u16string_view(s).starts_with(prefix); }

// What a value's text means: a text, or nothing (missing); QSettings' @-forms.
enum class Kind { Text, Missing, NoText };
// An unknown form with a single '@', or one with the wrong number of arguments, stays the text it
// is.
Kind interpret(const Text& s, Text& out) {
    out = s;
    if (!startsWith(s, u"@")) return Kind::Text;
    if (s.back() == u')') {
        if (startsWith(s, u"@ByteArray(")) {
            std::string bytes;
            // The prefix is 11 characters long and the last one is ')'. Each code unit up to 0xFF
            // is one byte, and the bytes together are then read as UTF-8.
            for (std::size_t k = 11; k + 1 < s.size(); ++k) bytes += s[k] <= 0xFF ? char(s[k]) : '?';
            out = fromUtf8(bytes);
            return Kind::Text;
        }
        if (startsWith(s, u"@String(")) {
            // Drops the 8 characters of the prefix and the ')': "@String(abc)" has 12, so 3
            // remain.
            out = s.substr(8, s.size() - 9);
            return Kind::Text;
        }
        if (startsWith(s, u"@Variant(") || startsWith(s, u"@DateTime(")) return Kind::NoText;
        // Each argument ends with a space or the closing bracket, so counting those counts
        // arguments: "@Size(640 480)" has two.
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

// What a value means, as QSettings turns its text into a value: nothing for
// @Invalid(); a list holding any of Qt's other values has no text.
std::optional<IniValue> meaning(std::string_view raw) {
    Text text;
    std::vector<Text> list;
    if (ValueUnescaper(raw, text, list).run()) {
        // One item with a single leading '@' makes the whole list a single empty text; only when
        // there is none are the doubled ones shortened.
        for (const Text& item : list)
            if (startsWith(item, u"@") && (item.size() < 2 || item[1] != u'@')) return IniValue{{Text()}};
        for (Text& item : list)
            if (startsWith(item, u"@@")) item.erase(0, 1);
        return IniValue{std::move(list), true};
    }
    Text value;
    switch (interpret(text, value)) {
        case Kind::Text: return IniValue{{std::move(value)}};
        case Kind::Missing: return std::nullopt;
        case Kind::NoText: return IniValue{{Text()}};
    }
    return std::nullopt;
}

// Keeps a slash only after another character, then drops those at the end: "/a//b/" becomes "a/b".
Text normalizedKey(std::u16string_view key) {
    Text result;
    for (const char16_t c : key)
        if (c != u'/' || (!result.empty() && result.back() != u'/')) result += c;
    while (!result.empty() && result.back() == u'/') result.pop_back();
    return result;
}

// A section's name as QSettings keys its group: "" for [General], else the
// unescaped name and a slash.
Text groupName(std::string_view line) {
    std::size_t close = line.find(']');
    // Without a closing bracket the rest of the line is the name.
    if (close == std::string_view::npos) close = line.size();
    const std::string_view name = trimmed(line.substr(1, close - 1));
    // Only the name is folded to lower case, so the word passed in must be lower case already.
    const auto equalsFolded = [&](std::string_view word) {
        if (name.size() != word.size()) return false;
        for (std::size_t k = 0; k < name.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(name[k])) != word[k]) return false;
        return true;
    };
    Text group;
    if (equalsFolded("general")) return group;
    // This spelling is for a section really called General, which would otherwise be taken for the
    // keys outside any group; [%General] gives "General/", with its case kept.
    if (equalsFolded("%general"))
        for (const char c : name.substr(1)) group += char16_t(static_cast<unsigned char>(c));
    else
        appendUnescapedKey(name, group);
    group += u'/';
    return group;
}

// The file's groups, each with its lines; a group written twice is one.
using Groups = std::map<Text, std::string>;
Groups groupsOf(std::string_view data) {
    if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
    Groups groups;
    Text current;
    std::size_t currentStart = 0, pos = 0, start = 0, length = 0;
    long equals = 0;
    // Adds the lines from the last header up to the current one to the group. The line break
    // between two parts keeps the last line of one from running into the first of the next.
    const auto flush = [&] {
        std::string& text = groups[current];
        if (!text.empty()) text += '\n';
        text += data.substr(currentStart, start - currentStart);
    };
    while (readLine(data, pos, start, length, equals)) {
        const std::string_view line = data.substr(start, length);
        if (line.front() != '[') continue;
        // At the first header the current name is still empty, so the unnamed group gets its entry
        // even when no key stands before that header.
        flush();
        current = groupName(line);
        currentStart = pos;
    }
    // No header ends the last section, so the end of the data takes its place.
    start = data.size();
    flush();
    return groups;
}

// Each key of a group with its value, in the file's order.
void forEachEntry(const Text& group, std::string_view lines,
                  const std::function<void(const Text&, std::optional<IniValue>)>& take) {
    std::size_t pos = 0, start = 0, length = 0;
    long equals = 0;
    while (readLine(lines, pos, start, length, equals)) {
        if (equals < 0) continue;
        const std::string_view line = lines.substr(start, length);
        // The position of '=' counts from the start of all the lines and is made relative to this
        // one.
        const std::size_t at = std::size_t(equals) - start;
        Text name = group;
        appendUnescapedKey(trimmed(line.substr(0, at)), name);
        take(name, meaning(line.substr(at + 1)));
    }
}

// The one group QSettings reads for a key: for a key in a group, the last
// group at or before the key in sorted order, if it is a prefix of the key;
// for a key outside groups, the unnamed group.
const Groups::value_type* groupFor(const Groups& groups, const Text& key) {
    if (key.find(u'/') == Text::npos) {
        // The empty name sorts before every other, so the unnamed group can only be the first.
        const auto group = groups.begin();
        return group == groups.end() || !group->first.empty() ? nullptr : &*group;
    }
    // Finds the first group after the key and steps back one. With groups "a/" and "a/b/", the key
    // "a/b/c" gets "a/b/"; the key "a/c" also lands on "a/b/", which is no prefix of it, so
    // nothing is found and "a/" is not tried.
    auto group = groups.upper_bound(key);
    if (group == groups.begin()) return nullptr;
    --group;
    if (group->first.empty() || !startsWith(key, group->first)) return nullptr;
    return &*group;
}

}  // namespace

std::optional<std::string> iniValue(std::string_view data, std::string_view section, std::string_view key) {
    const Groups groups = groupsOf(data);
    Text wanted = normalizedKey(fromUtf8(section));
    if (!wanted.empty()) wanted += u'/';
    wanted += normalizedKey(fromUtf8(key));
    // Points into groups, which must stay alive and unchanged while it is used.
    const Groups::value_type* group = groupFor(groups, wanted);
    if (!group) return std::nullopt;
    std::optional<IniValue> found;
    forEachEntry(group->first, group->second, [&](const Text& name, std::optional<IniValue> value) {
        // Each match overwrites the one before, so the last line counts, and a later @Invalid()
        // takes an earlier value away. The file's own name is compared as it is, without removing
        // doubled slashes.
        if (name == wanted) found = std::move(value);
    });
    if (!found) return std::nullopt;
    Text joined;
    for (std::size_t k = 0; k < found->items.size(); ++k) {
        if (k) joined += u", ";
        joined += found->items[k];
    }
    return toUtf8(joined);
}

IniEntries iniEntries(std::string_view data) {
    // Every group read, in sorted order, as QSettings reads them all to list
    // its keys: a key a later group holds too is the later group's.
    std::map<Text, std::optional<IniValue>> all;
    for (const auto& [group, lines] : groupsOf(data))
        forEachEntry(group, lines, [&](const Text& name, std::optional<IniValue> value) {
            // A missing value is stored too, so that it hides the same key from an earlier group.
            all.insert_or_assign(name, std::move(value));
        });
    // A name is asked for normalised; a line "=x" has no name to keep.
    IniEntries entries;
    for (const auto& entry : all) {
        if (entry.first.empty() || entry.first.back() == u'/') continue;
        // The value is looked up again under the normalised name, so a key written as "a//b"
        // counts only if "a/b" is there as well, and then with the value of "a/b".
        const Text name = normalizedKey(entry.first);
        if (const auto it = all.find(name); it != all.end() && it->second) entries[name] = *it->second;
    }
    return entries;
}

}  // namespace cindrel::posix
