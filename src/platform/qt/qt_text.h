#pragma once
// The core's texts are UTF-8 in string views; Qt's are QStrings.
#include <QString>
#include <string_view>

namespace cindrel::qt {

inline QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace cindrel::qt
