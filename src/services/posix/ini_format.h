#pragma once
// What the settings file holds, between its reader (ini_reader.h) and its
// writer (ini_writer.h): keys and values as QSettings' INI format has them,
// so files people have written with the dialogs before, or by hand, read the
// same. Names and texts are UTF-16 code units (utf16.h), as in QSettings.
#include <map>
#include <vector>

#include "utf16.h"

namespace cindrel::posix {

// A value: one text, or a list of texts (an unquoted comma in the file).
struct IniValue {
    std::vector<Utf16> items;
    bool list = false;

    bool operator==(const IniValue&) const = default;
};

// Keys as QSettings names them: "Section/Key", and a key of [General] (outside
// any section) without a slash; a key may hold further slashes.
using IniEntries = std::map<Utf16, IniValue>;

}  // namespace cindrel::posix
