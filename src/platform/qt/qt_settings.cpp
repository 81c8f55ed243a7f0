#include "qt_settings.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fcntl.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ini_text.h"
#include "services/posix/settings_file.h"
#include "services/posix/whole_file.h"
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

// Why `file` could not be written, in words, from the errno of the step that
// failed and what is there now.
QString whyNotWritten(const QString& file, int error) {
    const QFileInfo info(file);
    const QString folder = info.path();
    const QByteArray folderName = QFile::encodeName(folder), fileName = QFile::encodeName(file);
    switch (error) {
        case ENOSPC: return QStringLiteral("The disk is full.");
        case EDQUOT: return QStringLiteral("Your share of the disk is used up.");
        case EROFS: return QStringLiteral("The disk that holds ") + quoted(folder) + QStringLiteral(" is read-only.");
        case EACCES:
        case EPERM:
            if (onReadOnlyDisk(folder))
                return QStringLiteral("The disk that holds ") + quoted(folder) + QStringLiteral(" is read-only.");
            if (info.exists() && access(fileName.constData(), W_OK) != 0)
                return QStringLiteral("The file ") + quoted(file) + QStringLiteral(" is read-only.");
            if (access(folderName.constData(), W_OK | X_OK) != 0)
                return QStringLiteral("The folder ") + quoted(folder) + QStringLiteral(" is read-only.");
            return QStringLiteral("You may not write the file ") + quoted(file) + QStringLiteral(".");
        case EIO: return QStringLiteral("The disk that holds ") + quoted(folder) + QStringLiteral(" failed to write.");
        default:
            return QStringLiteral("The file ") + quoted(file) + QStringLiteral(" could not be written (") +
                   QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(").");
    }
}

// Rewrites the file in place with `text`, checked and synced. When that fails
// part way, the old bytes are written back, as far as the disk still allows.
int rewriteInPlace(const std::string& name, const QByteArray& text) {
    QFile file(QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return EACCES;
    const QByteArray old = file.readAll();
    file.close();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const auto writeOut = [fd](const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            errno = 0;
            const ssize_t n = ::pwrite(fd, bytes.constData() + done, std::size_t(bytes.size() - done), off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return errno ? errno : EIO;
            done += n;
        }
        if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) return errno;
        return 0;
    };
    const int error = writeOut(text);
    if (error) writeOut(old);
    ::close(fd);
    return error;
}

// QSettings keeps the files it has read in a cache of this process, and reads
// one again only when its size or its modification time (to the millisecond)
// has changed. A new file of the old size written within the same clock tick
// would look unchanged to it, so its time is moved on by a millisecond.
void keepReadersCacheHonest(const std::string& name, const struct stat& before) {
    struct stat after {};
    const auto ms = [](const timespec& t) { return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000; };
    if (::stat(name.c_str(), &after) != 0 || after.st_size != before.st_size ||
        ms(after.st_mtim) > ms(before.st_mtim))
        return;
    const long long later = ms(before.st_mtim) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(later / 1000), long(later % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, name.c_str(), times, 0);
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
    QString path = fileFor(application);
    if (!usable(path)) return failed(quoted(path) + QStringLiteral(" is not an ordinary file."));
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return failed(whyNoFolder(folder));
    // A link to the settings file stays a link: the file it names is replaced.
    if (const QFileInfo link(path); link.isSymLink() && link.exists()) path = link.canonicalFilePath();

    // The new file holds what the old one held, as the reader reads it, with
    // the values put over it.
    QMap<QString, QVariant> keys;
    {
        const QSettings old(path, QSettings::IniFormat);
        // A hand-written line "=x" has no key to keep.
        for (const QString& key : old.allKeys())
            if (!key.isEmpty() && !key.endsWith(QLatin1Char('/'))) keys.insert(key, old.value(key));
    }
    for (const SettingValue& value : values)
        keys.insert(toQString(section) + QLatin1Char('/') + toQString(value.key), toQString(value.text));
    const QByteArray text = iniText(keys);
    const std::string name = QFile::encodeName(path).toStdString();
    struct stat before {};
    const bool existed = ::stat(name.c_str(), &before) == 0;

    // A file the user made read-only stays as it is, although the folder would
    // let a new one take its name.
    if (existed && access(name.c_str(), W_OK) != 0) return failed(whyNotWritten(path, EACCES));
    int error = posix::replaceWhole(name, std::string_view(text.constData(), std::size_t(text.size())));
    // Where the folder refuses new files, a file the user may write is
    // rewritten in place: refusing would lose the change.
    if ((error == EACCES || error == EPERM) && existed)
        error = rewriteInPlace(name, text);
    if (error) return failed(whyNotWritten(path, error));
    if (existed) keepReadersCacheHonest(name, before);
    return {};
}

}  // namespace cindrel::qt
