#pragma once
// Reads the settings file as QSettings' INI format (Qt 6) reads it, so that
// every file the dialogs wrote before with QSettings, or a person edited, reads
// as it did; the run and the dialogs read with it, with no toolkit loaded.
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
// - the lookup QSettings makes for one value: only the group whose name is the
//   longest that sorts at or before the key, and is a prefix of it, is read;
// - every key of the file, as QSettings lists them all (every group read, a
//   later group's key over an earlier one's), for a save that keeps them.
// Not read: @Variant() and @DateTime(), which hold Qt's binary serialisation;
// the store never writes them, and they give no text here.
#include <optional>
#include <string>
#include <string_view>

#include "ini_format.h"

namespace cindrel::posix {

// The text stored for `key` in `section` (an empty section: outside any
// group), a list's items joined with ", ", or nothing when the file holds none.
std::optional<std::string> iniValue(std::string_view fileText, std::string_view section, std::string_view key);

// Every key the file holds a value for, by its normalised name (no doubled,
// leading or trailing slash); values with no text (@Rect(), a list of Qt's
// other values) are empty texts, and missing ones (@Invalid()) are left out.
IniEntries iniEntries(std::string_view fileText);

}  // namespace cindrel::posix
