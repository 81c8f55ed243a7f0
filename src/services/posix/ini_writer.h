#pragma once
// Writes the settings file in QSettings' INI format (Qt 6), as ini_reader.h
// reads it back, and as QSettings reads it too: files the program writes stay
// readable by the versions before it, and by a person.
//
// Implements:
// - sections and keys sorted (by UTF-16 code units), one section a block,
//   [General] for keys outside any section, a section named General in any
//   case written %General;
// - names: letters, digits and "_-." as they are, '/' as '\', anything else
//   %XX or %UXXXX;
// - texts: a leading '@' doubled (the reader takes "@..." for Qt's typed
//   values); control characters, '"' and '\' escaped (and a hex digit right
//   after a \x escape, which would read as part of it); a surrogate without its
//   partner as its \x escape; quotes where the text holds ',', '=' or ';' or
//   starts or ends with a blank; a list's items joined with ", ".
#include <string>

#include "ini_format.h"

namespace cindrel::posix {

// The whole file for `entries`, every line ended by LF.
std::string iniText(const IniEntries& entries);

}  // namespace cindrel::posix
