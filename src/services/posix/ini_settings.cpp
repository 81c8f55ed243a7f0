#include "ini_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "bounded_file.h"
#include "core/startup/quoted_argument.h"
#include "ini_reader.h"
#include "ini_writer.h"
#include "save_reasons.h"
#include "settings_file.h"
#include "whole_file.h"

namespace cindrel::posix {

namespace {

// Far beyond any settings file the dialog writes (a few hundred bytes), and
// small enough that a huge or sparse file never stalls the start.
constexpr std::size_t kSettingsFileLimit = std::size_t(1) << 20;

// The whole file, or nothing when it is missing, unreadable or over the limit.
std::optional<std::string> contents(const std::string& path) {
    return readBounded(path, kSettingsFileLimit).bytes;
}

// The folder and those above it, as far as they are missing.
bool makeFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::string up = folderOf(folder);
    if (up != folder && !makeFolders(up)) return false;
    return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

// A link to the settings file names the file that is replaced.
std::string throughLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

int writeAt(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        errno = 0;
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return errno ? errno : EIO;
        done += std::size_t(n);
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) return errno;
    return 0;
}

// Rewrites the file in place with `text`, checked and synced. When that fails
// part way, the old bytes are written back, as far as the disk still allows.
int rewriteInPlace(const std::string& path, std::string_view text) {
    const std::optional<std::string> old = contents(path);
    if (!old) return EACCES;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = writeAt(fd, text);
    if (error) writeAt(fd, *old);
    ::close(fd);
    return error;
}

// The file's text after a put: what it held, as the reader reads it, with the values over it.
std::string newText(const std::string& path, std::string_view section, std::span<const SettingValue> values) {
    IniEntries entries = iniEntries(contents(path).value_or(std::string()));
    Utf16 prefix = fromUtf8(section);
    if (!prefix.empty()) prefix += u'/';
    for (const SettingValue& value : values) entries[prefix + fromUtf8(value.key)] = IniValue{{fromUtf8(value.text)}};
    return iniText(entries);
}

SaveResult failed(std::string why) { return {false, std::move(why)}; }

}  // namespace

bool IniSettingsStore::usable(const std::string& path) {
    if (!existsAndIsNotRegular(path)) return true;
    if (refused_.insert(path).second)
        std::fprintf(stderr, "cindrel: %s is not a regular file; it is treated as missing\n", path.c_str());
    return false;
}

// A run reads its file once; the dialog, open while another program may
// save, reads it again only once it has changed.
IniSettingsStore::Stamp IniSettingsStore::stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

const std::optional<std::string>& IniSettingsStore::text(const std::string& path) {
    const Stamp stamp = stampOf(path);
    Cached& cached = texts_[path];
    if (cached.read && cached.stamp == stamp) return cached.text;
    BoundedRead read = readBounded(path, kSettingsFileLimit);
    if (!read.bytes && !read.missing && tooLarge_.insert(path).second)
        std::fprintf(stderr, "cindrel: the settings file %s is not read (%s); the defaults are used\n",
                     quotedArgument(path).c_str(), read.why.c_str());
    cached = {true, stamp, std::move(read.bytes)};
    return cached.text;
}

std::string IniSettingsStore::get(std::string_view application, std::string_view section, std::string_view key,
                                  std::string_view fallback) {
    const std::string path = settingsFileFor(application);
    if (!usable(path)) return std::string(fallback);
    const std::optional<std::string>& file = text(path);
    if (!file) return std::string(fallback);
    return iniValue(*file, section, key).value_or(std::string(fallback));
}

SaveResult IniSettingsStore::put(std::string_view application, std::string_view section,
                                 std::span<const SettingValue> values) {
    std::string path = settingsFileFor(application);
    if (!usable(path)) return failed(quotedPath(path) + " is not an ordinary file.");
    const std::string folder = folderOf(path);
    if (!makeFolders(folder)) return failed(whyNoFolder(folder));
    path = throughLink(path);
    const std::string text = newText(path, section, values);
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    // A file the user made read-only stays as it is, although the folder would
    // let a new one take its name.
    if (existed && ::access(path.c_str(), W_OK) != 0) return failed(whyNotWritten(path, EACCES));
    int error = replaceWhole(path, text);
    // Where the folder refuses new files, a file the user may write is
    // rewritten in place: refusing would lose the change.
    if ((error == EACCES || error == EPERM) && existed) error = rewriteInPlace(path, text);
    texts_.erase(settingsFileFor(application));
    if (error) return failed(whyNotWritten(path, error));
    return {};
}

}  // namespace cindrel::posix
