#pragma once
// The text of an INI file as QSettings (QSettings::IniFormat) reads it back:
// the store writes its files itself, so that it can check every write, and
// QSettings stays its reader.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace cindrel::qt {

// Keys as QSettings names them ("Section/Key"; a key without a section is in
// [General]); values are texts or lists of texts, as QSettings reads them from
// an INI file. Sections and keys come out sorted.
QByteArray iniText(const QMap<QString, QVariant>& keys);

}  // namespace cindrel::qt
