#include "qt_settings.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include "qt_text.h"

namespace cindrel::qt {

namespace {

QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative paths are to be ignored, as the base-directory rules say.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

}  // namespace

QString QtSettingsStore::fileFor(std::string_view application) {
    return configHome() + QStringLiteral("/cindrel/") + toQString(application) + QStringLiteral(".ini");
}

std::string QtSettingsStore::get(std::string_view application, std::string_view section,
                                 std::string_view key, std::string_view fallback) {
    QSettings file(fileFor(application), QSettings::IniFormat);
    file.beginGroup(toQString(section));
    const QVariant value = file.value(toQString(key));
    if (!value.isValid()) return std::string(fallback);
    // An unquoted comma in a hand-edited file makes the value a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

void QtSettingsStore::put(std::string_view application, std::string_view section, std::string_view key,
                          std::string_view text) {
    QSettings file(fileFor(application), QSettings::IniFormat);
    // Never write in place: a crash mid-write must leave the old file or the new one.
    file.setAtomicSyncRequired(true);
    file.beginGroup(toQString(section));
    file.setValue(toQString(key), toQString(text));
    file.endGroup();
    file.sync();
}

}  // namespace cindrel::qt
