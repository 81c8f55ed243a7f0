#pragma once
// xscreensaver's preferences as text: ~/.xscreensaver, which its settings
// program writes, and the daemon's app-defaults under it. Both are lines of
// "name: value"; a line ending in a backslash goes on on the next, a line
// starting with '!' or '#' is a comment, and the app-defaults spell names
// "*name". Reading a file and writing one belong to the caller.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cindrel {

// The value of resource `name` (leading and trailing blanks cut), or nothing
// when the text does not set it. The last setting wins, as in the daemon.
std::optional<std::string> resourceValue(std::string_view text, std::string_view name);

// `text` (a program's path) as one word of the sh command line a programs:
// entry is: bare where it holds only characters sh takes as they are, else in
// single quotes; nothing where it holds a character that cannot be written
// into the file safely: a control character (a newline would start another
// entry) or a backslash (the file's own escape).
std::optional<std::string> shellWord(std::string_view text);

// A resource's value read as xscreensaver reads a boolean: true, on, yes or 1
// in any case; anything else is false.
bool resourceTrue(std::string_view value);

// What --add-to-xscreensaver did to the text of ~/.xscreensaver.
struct ProgramsEdit {
    enum class Outcome {
        Added,          // `entry` is now the last of the programs: list
        AlreadyListed,  // a cindrel entry was there already (perhaps switched off): unchanged
        NoList,         // neither text has a programs: list: unchanged
    };
    Outcome outcome = Outcome::NoList;
    std::string text;            // the whole new text (the old one unless Added)
    std::size_t hacksBefore = 0;  // entries in the list before this one
    std::string listed;           // AlreadyListed: the entry found
};

// Adds `entry` (a command line, "cindrel --root") at the end of the programs:
// list, so that the indices of the hacks before it, and with them a saved
// selected:, stay as they were. `user`: ~/.xscreensaver, or nothing when it is
// missing; the new file is then the app-defaults' preferences as the user's
// own file writes them (names without '*'; only the daemon's own settings, not
// the resources of its dialogs). A user file without a list gets the
// app-defaults' list, with the entry after it.
ProgramsEdit addProgram(std::optional<std::string_view> user, std::optional<std::string_view> appDefaults,
                        std::string_view entry, std::string_view header);

// What --remove-from-xscreensaver did to the text of ~/.xscreensaver.
struct ProgramsRemoval {
    enum class Outcome {
        Removed,    // every entry running `program` is gone from the list
        NotListed,  // no entry runs it (or there is no list): unchanged
    };
    Outcome outcome = Outcome::NotListed;
    std::string text;                  // the whole new text (the old one unless Removed)
    std::vector<std::string> removed;  // the entries taken out, as they were written
    // selected: before and after; both empty when the text sets none. It
    // becomes -1 (no hack) when the removed entry was the one selected.
    std::optional<long> selectedBefore, selectedAfter;
};

// Takes every entry that runs `program` ("cindrel", whatever its path and
// options, switched off with a leading '-' or not) out of the programs: list
// of the user's file, and moves selected: down by the entries removed before
// it, so that it names the same hack. The rest of the text stays as it was.
ProgramsRemoval removeProgram(std::string_view user, std::string_view program);

}  // namespace cindrel
