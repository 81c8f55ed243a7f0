#include "qt_settings.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "platform/posix/settings_file.h"

#include "qt_text.h"

namespace cindrel::qt {

namespace {

QString quoted(const QString& path) { return QStringLiteral("\u201C") + path + QStringLiteral("\u201D"); }

bool onReadOnlyDisk(const QString& path) {
    struct statvfs disk {};
    return statvfs(QFile::encodeName(path).constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY);
}

// Why `folder` could not be made: the first part of it that exists is the reason.
QString whyNoFolder(const QString& folder) {
    QString existing = folder;
    for (QString up = QFileInfo(existing).path(); !QFileInfo::exists(existing) && up != existing;
         up = QFileInfo(existing).path())
        existing = up;
    if (!QFileInfo(existing).isDir())
        return quoted(existing) + QStringLiteral(" is a file, so the folder ") + quoted(folder) +
               QStringLiteral(" cannot be made.");
    if (onReadOnlyDisk(existing))
        return QStringLiteral("The disk that holds ") + quoted(existing) + QStringLiteral(" is read-only.");
    return QStringLiteral("You may not make the folder ") + quoted(folder) + QStringLiteral(".");
}

// Why a sync of `file` failed, found by looking at what is there now.
QString whyNotWritten(const QString& file) {
    const QFileInfo info(file);
    const QString folder = info.path();
    const QByteArray folderName = QFile::encodeName(folder), fileName = QFile::encodeName(file);
    if (onReadOnlyDisk(folder))
        return QStringLiteral("The disk that holds ") + quoted(folder) + QStringLiteral(" is read-only.");
    const bool folderWritable = access(folderName.constData(), W_OK | X_OK) == 0;
    if (info.exists() && access(fileName.constData(), W_OK) != 0)
        return QStringLiteral("The file ") + quoted(file) + QStringLiteral(" is read-only.");
    if (!folderWritable && !info.exists())
        return QStringLiteral("The folder ") + quoted(folder) + QStringLiteral(" is read-only.");
    return QStringLiteral("The file ") + quoted(file) + QStringLiteral(" could not be written; the disk may be full.");
}

SaveResult failed(const QString& why) { return {false, why.toStdString()}; }

}  // namespace

QString QtSettingsStore::fileFor(std::string_view application) {
    return QFile::decodeName(QByteArray::fromStdString(posix::settingsFileFor(application)));
}

bool QtSettingsStore::usable(const QString& file) {
    if (!posix::existsAndIsNotRegular(QFile::encodeName(file).toStdString())) return true;
    if (refused_.insert(file).second)
        std::fprintf(stderr, "cindrel: %s is not a regular file; it is treated as missing\n",
                     QFile::encodeName(file).constData());
    return false;
}

std::string QtSettingsStore::get(std::string_view application, std::string_view section,
                                 std::string_view key, std::string_view fallback) {
    const QString path = fileFor(application);
    if (!usable(path)) return std::string(fallback);
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(toQString(section));
    const QVariant value = file.value(toQString(key));
    if (!value.isValid()) return std::string(fallback);
    // An unquoted comma in a hand-edited file makes the value a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

SaveResult QtSettingsStore::put(std::string_view application, std::string_view section,
                                std::span<const SettingValue> values) {
    const QString path = fileFor(application);
    if (!usable(path)) return failed(quoted(path) + QStringLiteral(" is not an ordinary file."));
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return failed(whyNoFolder(folder));

    QSettings file(path, QSettings::IniFormat);
    // The new file is written beside the old one and renamed over it, so a crash
    // leaves one or the other. Where the folder refuses new files, the file is
    // rewritten in place: the user may write it, and refusing would lose the change.
    file.setAtomicSyncRequired(false);
    file.beginGroup(toQString(section));
    for (const SettingValue& value : values) file.setValue(toQString(value.key), toQString(value.text));
    file.endGroup();
    file.sync();
    // A FormatError is about the old file's text (a hand edit): the new one is written all the same.
    if (file.status() == QSettings::AccessError) return failed(whyNotWritten(path));
    return {};
}

}  // namespace cindrel::qt
