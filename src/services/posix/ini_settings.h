#pragma once
// The settings store on Linux, of the run and of the dialogs alike: one INI
// file per application (settings_file.h), read with ini_reader.h and written
// with ini_writer.h, so both programs read every file the same way.
//
// Implements:
// - the section as the INI group, the key and its text as written;
// - get: the file read afresh at every call, the value as QSettings would
//   read it, or the fallback when it is missing;
// - a path that is not a regular file (FIFO, device, folder) is never opened:
//   it reads as missing and refuses writes, with one line on stderr per path;
// - put: the file's other keys and sections kept, the values put over them,
//   the whole text written anew beside the old file and renamed over it, every
//   write and the fsync checked (whole_file.h); a link to the file stays a link;
//   a file the user made read-only stays as it is; in a folder the user may
//   not write in, a writable file is rewritten in place instead; a failure
//   leaves the old file as it was and is returned with its reason in words
//   (save_reasons.h). A run never puts: only the dialog's OK stores.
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
    std::set<std::string> refused_;
};

}  // namespace cindrel::posix
