#pragma once
// The per-user settings store on Linux: one INI file per application.
//
// Implements:
// - where: the file posix/settings_file.h names, which a run reads too
//   (posix/ini_reader.h reads it as QSettings does);
// - the section as the INI group, the key and its text as written;
// - a path that is not a regular file (FIFO, device, folder) is never opened:
//   it reads as missing and refuses writes, with one line on stderr;
// - get: the stored text, read afresh, or the fallback when missing;
// - put: the whole file written anew beside the old one, in the INI text that
//   QSettings reads, every write and the fsync checked, and only then renamed
//   over the old one (QSettings' own sync reports success when a write found
//   the disk full, and renames the empty file over the good one); in a folder
//   the user may not write in, a writable file is rewritten in place instead;
//   a failure leaves the old file as it was and is returned with its reason.
#include <QString>
#include <set>

#include "platform/platform.h"

namespace cindrel::qt {

class QtSettingsStore final : public SettingsStore {
public:
    std::string get(std::string_view application, std::string_view section, std::string_view key,
                    std::string_view fallback) override;
    SaveResult put(std::string_view application, std::string_view section,
                   std::span<const SettingValue> values) override;

    // The file that holds an application's settings.
    static QString fileFor(std::string_view application);

private:
    // False for a path that exists and is not a regular file; says so once per path.
    bool usable(const QString& file);
    std::set<QString> refused_;
};

}  // namespace cindrel::qt
