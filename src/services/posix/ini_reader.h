#pragma once
// Reads one value from the text of an INI file the way the dialogs' store
// (QSettings' INI format, Qt 6) reads it, so a run and the dialog always agree
// on what is stored, with no toolkit loaded for the run.
//
// Implements what a hand-edited file can hold:
// - lines ended by CR, LF or both; a backslash before the end joins lines;
//   leading blanks skipped; a UTF-8 byte-order mark skipped;
// - comments: ';' at the start of a line, and an unquoted ';' ending a line;
// - sections in brackets: blanks trimmed, %XX, %UXXXX and '\' (a group
//   separator) unescaped, case kept (names are case-sensitive on Linux),
//   [General] for keys outside any group; a section written twice is one section;
// - keys unescaped as sections are; a key written twice: the last one counts;
// - values: quoted parts, C escapes (\n, \t, \", \\, octal, \x hex as UTF-16
//   code units), unquoted blanks trimmed, unquoted commas making a list (read
//   back as its items joined with ", "), and QSettings' @-forms: @@ for a
//   leading @, @ByteArray(), @String(), @Invalid() (missing), @Rect(),
//   @Size(), @Point() (no text);
// - the lookup QSettings makes: only the group whose name is the longest that
//   sorts at or before the key, and is a prefix of it, is read.
// Not read: @Variant() and @DateTime(), which hold Qt's binary serialisation;
// the store never writes them, and they give no text here.
#include <optional>
#include <string>
#include <string_view>

namespace cindrel::posix {

// The text stored for `key` in `section` (an empty section: outside any
// group), or nothing when the file holds none.
std::optional<std::string> iniValue(std::string_view fileText, std::string_view section, std::string_view key);

}  // namespace cindrel::posix
