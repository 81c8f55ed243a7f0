#include "core/settings/xscreensaver_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cindrel {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The text's physical lines, each without its newline.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

bool continues(std::string_view line) {
    // An odd number of trailing backslashes: the last one escapes the newline.
    std::size_t n = 0;
    while (n < line.size() && line[line.size() - 1 - n] == '\\') ++n;
    return n % 2 == 1;
}

// One resource: the physical lines [first, last] of a "name: value" line.
struct Resource {
    std::string name;
    std::size_t first = 0, last = 0;
    std::string value;  // continuations joined, the backslash-newlines gone
};

// The resource name as the daemon sees it: "*name", "XScreenSaver.name" and
// "XScreenSaver*name" are all "name".
std::string_view plainName(std::string_view name) {
    if (name.starts_with('*')) return name.substr(1);
    for (std::string_view prefix : {"XScreenSaver.", "XScreenSaver*", "xscreensaver.", "xscreensaver*"})
        if (name.starts_with(prefix)) return name.substr(prefix.size());
    return name;
}

std::vector<Resource> resources(const std::vector<std::string_view>& ls) {
    std::vector<Resource> out;
    for (std::size_t i = 0; i < ls.size(); ++i) {
        const std::size_t first = i;
        std::string joined(ls[i]);
        while (continues(ls[i]) && i + 1 < ls.size()) {
            joined.pop_back();
            joined += ls[++i];
        }
        if (continues(joined)) joined.pop_back();
        const std::string_view line = trimmed(joined);
        if (line.empty() || line.front() == '!' || line.front() == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) continue;
        out.push_back({std::string(plainName(name)), first, i, std::string(trimmed(line.substr(colon + 1)))});
    }
    return out;
}

// The entries of a programs: value: separated by the two characters "\n".
std::vector<std::string> programEntries(std::string_view value) {
    std::vector<std::string> out;
    while (true) {
        const std::size_t end = value.find("\\n");
        const std::string_view entry = trimmed(value.substr(0, end));
        if (!entry.empty()) out.emplace_back(entry);
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 2);
    }
    return out;
}

// The program an entry runs: "- GL: \"Name\" cindrel --root" runs "cindrel";
// the leading '-' switches it off, a "word:" names a visual, the quotes a name.
// The first word of an sh command line, unquoted: bare characters, '...'
// parts and backslash escapes, up to the first blank outside quotes.
std::string firstWord(std::string_view command) {
    std::string word;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t') break;
        if (c == '\'') {
            const std::size_t close = command.find('\'', i + 1);
            if (close == std::string_view::npos) return word + std::string(command.substr(i + 1));
            word += command.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else {
            word += c;
        }
    }
    return word;
}

std::string programOf(std::string_view entry) {
    entry = trimmed(entry);
    if (entry.starts_with('-')) entry = trimmed(entry.substr(1));
    const std::size_t word = entry.find_first_of(" \t");
    if (word != std::string_view::npos && word > 0 && entry[word - 1] == ':') entry = trimmed(entry.substr(word));
    else if (!entry.starts_with('\'') && entry.find(':') != std::string_view::npos &&
             entry.find(':') < entry.find_first_of(" \t\""))
        entry = trimmed(entry.substr(entry.find(':') + 1));
    if (entry.starts_with('"')) {
        const std::size_t close = entry.find('"', 1);
        entry = close == std::string_view::npos ? std::string_view() : trimmed(entry.substr(close + 1));
    }
    const std::string program = firstWord(entry);
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

std::string joinLines(const std::vector<std::string>& ls) {
    std::string text;
    for (const std::string& l : ls) text += l + '\n';
    return text;
}

std::string entryLine(std::string_view entry, bool more) {
    return "\t\t\t\t" + std::string(entry) + (more ? "\t\t\t\t    \\n\\" : "\t\t\t\t    \\n");
}

// The lines of a programs: resource with `entry` added as the last entry.
std::vector<std::string> withEntry(const std::vector<std::string_view>& block, std::string_view entry) {
    std::vector<std::string> out(block.begin(), block.end());
    // A list whose last line only ends the continuation ("...\n\" then an
    // empty line): the entry goes before that line.
    if (out.size() > 1 && trimmed(out.back()).empty()) {
        out.insert(out.end() - 1, entryLine(entry, true));
        return out;
    }
    std::string& last = out.back();
    while (!last.empty() && blank(last.back())) last.pop_back();
    if (!last.ends_with("\\n")) last += trimmed(last).ends_with(':') ? "\t\\" : " \\n\\";
    else last += '\\';
    out.push_back(entryLine(entry, false));
    return out;
}

// The daemon's own settings in the app-defaults, as the user's file writes
// them: "*timeout: 0:10:00" becomes "timeout: 0:10:00"; the resources of its
// dialogs ("*Dialog.foreground") and of its hacks ("*hacks.maze.name") stay
// where they are.
std::vector<std::string> userLinesFrom(std::string_view appDefaults) {
    const std::vector<std::string_view> ls = lines(appDefaults);
    std::vector<std::string> out;
    for (const Resource& r : resources(ls)) {
        if (r.name.find_first_of(".*") != std::string::npos) continue;
        for (std::size_t i = r.first; i <= r.last; ++i) {
            std::string line(ls[i]);
            if (i == r.first) {
                const std::size_t star = line.find('*');
                if (star != std::string::npos && star < line.find(':')) line.erase(0, star + 1);
            }
            out.push_back(line);
        }
    }
    return out;
}

// One physical line of a programs: value, cut into what is kept as it is
// (the "programs:" name, the continuation backslash) and the entries between.
struct ListLine {
    std::string prefix;                 // "programs:" and what precedes it, on the first line
    std::vector<std::string> segments;  // the text between the two-character "\n" separators
    bool more = false;                  // ends in the continuation backslash
};

ListLine cutListLine(std::string_view line, bool first) {
    ListLine out;
    if (first) {
        const std::size_t colon = line.find(':');
        out.prefix = std::string(line.substr(0, colon + 1));
        line.remove_prefix(colon + 1);
    }
    if (continues(line)) {
        out.more = true;
        line.remove_suffix(1);
    }
    while (true) {
        const std::size_t end = line.find("\\n");
        out.segments.emplace_back(line.substr(0, end));
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 2);
    }
    return out;
}

std::string joinListLine(const ListLine& l) {
    std::string text = l.prefix;
    for (std::size_t i = 0; i < l.segments.size(); ++i) text += (i ? "\\n" : "") + l.segments[i];
    return l.more ? text + "\\" : text;
}

// The line of a selected: resource with its number replaced.
std::string withNumber(std::string_view line, long number) {
    std::size_t start = line.find(':') + 1;
    while (start < line.size() && blank(line[start])) ++start;
    return std::string(line.substr(0, start)) + std::to_string(number);
}

}  // namespace

std::optional<std::string> resourceValue(std::string_view text, std::string_view name) {
    std::optional<std::string> value;
    for (Resource& r : resources(lines(text)))
        if (r.name == name) value = std::move(r.value);
    return value;
}

std::optional<std::string> shellWord(std::string_view text) {
    bool bare = !text.empty();
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
        if (!std::isalnum(c) && !std::strchr("/._-+,:=@%", c)) bare = false;
    }
    if (bare) return std::string(text);
    std::string word = "'";
    for (const char c : text) word += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return word + "'";
}

bool resourceTrue(std::string_view value) {
    std::string v(trimmed(value));
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return v == "true" || v == "on" || v == "yes" || v == "1";
}

ProgramsEdit addProgram(std::optional<std::string_view> user, std::optional<std::string_view> appDefaults,
                        std::string_view entry, std::string_view header) {
    ProgramsEdit edit;
    std::vector<std::string> out;
    if (user) {
        edit.text = std::string(*user);
        const std::vector<std::string_view> ls = lines(*user);
        out.assign(ls.begin(), ls.end());
    } else {
        if (!appDefaults) return edit;
        out.emplace_back(header);
        out.emplace_back("");
        const std::vector<std::string> own = userLinesFrom(*appDefaults);
        out.insert(out.end(), own.begin(), own.end());
    }
    const std::string text = joinLines(out);
    std::vector<std::string_view> ls = lines(text);
    std::vector<Resource> rs = resources(ls);
    auto list = std::find_if(rs.rbegin(), rs.rend(), [](const Resource& r) { return r.name == "programs"; });
    std::vector<std::string> block;
    std::size_t first = ls.size(), last = ls.size();
    std::vector<std::string> entries;
    if (list != rs.rend()) {
        first = list->first;
        last = list->last;
        entries = programEntries(list->value);
        block.assign(ls.begin() + std::ptrdiff_t(first), ls.begin() + std::ptrdiff_t(last) + 1);
    } else if (appDefaults) {
        // A file of the user's without a list: the daemon runs the app-defaults' list.
        const std::vector<std::string> own = userLinesFrom(*appDefaults);
        const std::string ownText = joinLines(own);
        const std::vector<std::string_view> ownLines = lines(ownText);
        for (const Resource& r : resources(ownLines))
            if (r.name == "programs") {
                entries = programEntries(r.value);
                block.assign(ownLines.begin() + std::ptrdiff_t(r.first), ownLines.begin() + std::ptrdiff_t(r.last) + 1);
            }
    }
    if (block.empty()) return edit;
    const std::string program = programOf(entry);
    for (const std::string& e : entries)
        if (programOf(e) == program) {
            edit.outcome = ProgramsEdit::Outcome::AlreadyListed;
            edit.listed = e;
            edit.hacksBefore = entries.size();
            return edit;
        }
    std::vector<std::string_view> blockViews(block.begin(), block.end());
    const std::vector<std::string> added = withEntry(blockViews, entry);
    std::vector<std::string> result(ls.begin(), ls.begin() + std::ptrdiff_t(std::min(first, ls.size())));
    if (first == ls.size() && !result.empty() && !trimmed(result.back()).empty()) result.emplace_back("");
    result.insert(result.end(), added.begin(), added.end());
    if (last < ls.size()) result.insert(result.end(), ls.begin() + std::ptrdiff_t(last) + 1, ls.end());
    edit.text = joinLines(result);
    edit.outcome = ProgramsEdit::Outcome::Added;
    edit.hacksBefore = entries.size();
    return edit;
}

ProgramsRemoval removeProgram(std::string_view user, std::string_view program) {
    ProgramsRemoval removal;
    removal.text = std::string(user);
    const std::vector<std::string_view> ls = lines(user);
    const std::vector<Resource> rs = resources(ls);
    const auto list = std::find_if(rs.rbegin(), rs.rend(), [](const Resource& r) { return r.name == "programs"; });
    const auto selected = std::find_if(rs.rbegin(), rs.rend(), [](const Resource& r) { return r.name == "selected"; });
    if (selected != rs.rend()) {
        char* end = nullptr;
        const long n = std::strtol(selected->value.c_str(), &end, 10);
        if (!selected->value.empty() && *end == '\0') removal.selectedBefore = n;
    }
    if (list == rs.rend()) return removal;

    std::vector<std::string> out(ls.begin(), ls.begin() + std::ptrdiff_t(list->first));
    std::vector<std::size_t> removedAt;  // the removed entries' indices in the list
    std::size_t index = 0;
    for (std::size_t i = list->first; i <= list->last; ++i) {
        ListLine line = cutListLine(ls[i], i == list->first);
        bool changed = false, kept = false;
        for (std::size_t s = 0; s < line.segments.size();) {
            const std::string_view entry = trimmed(line.segments[s]);
            if (entry.empty()) { ++s; continue; }
            if (programOf(entry) != program) { kept = true; ++s; ++index; continue; }
            removal.removed.emplace_back(entry);
            removedAt.push_back(index++);
            changed = true;
            // The entry goes with one of the separators around it.
            if (line.segments.size() > 1) line.segments.erase(line.segments.begin() + std::ptrdiff_t(s));
            else line.segments[s].clear();
        }
        if (!changed) out.emplace_back(ls[i]);
        else if (kept || i == list->first) out.push_back(joinListLine(line));
    }
    if (removedAt.empty()) return removal;
    // The list ended on a line of its own: the line now last ends it, or it
    // would run on into the resource after it.
    if (!continues(ls[list->last]) && continues(out.back())) {
        out.back().pop_back();
        while (!out.back().empty() && blank(out.back().back())) out.back().pop_back();
    }
    out.insert(out.end(), ls.begin() + std::ptrdiff_t(list->last) + 1, ls.end());

    if (removal.selectedBefore) {
        long n = *removal.selectedBefore;
        for (auto at = removedAt.rbegin(); at != removedAt.rend(); ++at) {
            if (long(*at) == n) n = -1;
            else if (n >= 0 && long(*at) < n) --n;
        }
        removal.selectedAfter = n;
        if (n != *removal.selectedBefore) {
            // The lines of the list before selected: moved when lines were dropped.
            const std::size_t dropped = ls.size() - out.size();
            const std::size_t at = selected->first > list->last ? selected->first - dropped : selected->first;
            out[at] = withNumber(out[at], n);
        }
    }
    removal.text = joinLines(out);
    removal.outcome = ProgramsRemoval::Outcome::Removed;
    return removal;
}

}  // namespace cindrel
