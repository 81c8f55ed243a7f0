#pragma once
// The settings store of a Linux run: the dialogs' INI files, read without a
// toolkit (ini_reader.h), never written (the dialog's OK writes them).
//
// Implements:
// - get: the file of settings_file.h read once for the run (the first get),
//   the value as QSettings would read it, or the fallback when it is missing;
// - a path that is not a regular file (FIFO, device, folder) is never opened,
//   and a file over 1 MiB is never read: either reads as missing, with one
//   line on stderr per path;
// - put: refused with its reason; a run has nothing to store.
#include <map>
#include <optional>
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
    // The file's text, or nothing where it is missing or refused, by path.
    const std::optional<std::string>& text(const std::string& path);

    std::map<std::string, std::optional<std::string>> texts_;
};

}  // namespace cindrel::posix
