#pragma once
// The settings store on Linux, of the run and of the dialogs alike: one INI
// file per application (settings_file.h), read with ini_reader.h and written
// with ini_writer.h, so both programs read every file the same way.
//
// Implements:
// - the section as the INI group, the key and its text as written;
// - get: the file read once, and again only once it has changed (another
//   file under its name, another size or time), so a run reads it once and an
//   open dialog sees another program's save; the value as QSettings would read
//   it, or the fallback when it is missing;
// - a path that is not a regular file (FIFO, device, folder) is never opened:
//   it reads as missing and refuses writes, with one line on stderr per path;
//   a file over 1 MiB is never read: it reads as missing, with one line;
// - put: the file's other keys and sections kept, the values put over them,
//   the whole text written anew beside the old file and renamed over it, every
//   write and the fsync checked (whole_file.h); a link to the file stays a link;
//   a file the user made read-only stays as it is; in a folder the user may
//   not write in, a writable file is rewritten in place instead; a failure
//   leaves the old file as it was and is returned with its reason in words
//   (save_reasons.h). A run never puts: only the dialog's OK stores.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/platform.h"

namespace cindrel::posix {

class IniSettingsStore final : public SettingsStore {
public:
    std::string get(std::string_view application, std::string_view section, std::string_view key,
                    std::string_view fallback) override;
    SaveResult put(std::string_view application, std::string_view section,
                   std::span<const SettingValue> values) override;

private:
    // False for a path that exists and is not a regular file; says so once per path.
    bool usable(const std::string& path);
    // The file's text, or nothing where it is missing or too large.
    const std::optional<std::string>& text(const std::string& path);

    // What tells the file has changed: which file the name is, its size and
    // its time. A save renames a new file over the old one, so even a rewrite
    // within one tick of the clock is another file.
    struct Stamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::string& path);
    struct Cached {
        bool read = false;
        Stamp stamp;
        std::optional<std::string> text;
    };
    std::map<std::string, Cached> texts_;
    std::set<std::string> refused_, tooLarge_;
};

}  // namespace cindrel::posix
