#pragma once
// The per-user settings store on Linux: one INI file per application.
//
// Implements:
// - where: $XDG_CONFIG_HOME/cindrel/<application>.ini, or ~/.config/cindrel/
//   when XDG_CONFIG_HOME is unset, empty or not absolute;
// - the section as the INI group, the key and its text as written;
// - get: the stored text, read afresh, or the fallback when missing;
// - put: written through QSettings, which writes a new file and renames it over
//   the old one (atomic sync), and synced before put returns.
#include <QString>

#include "platform/platform.h"

namespace cindrel::qt {

class QtSettingsStore final : public SettingsStore {
public:
    std::string get(std::string_view application, std::string_view section, std::string_view key,
                    std::string_view fallback) override;
    void put(std::string_view application, std::string_view section, std::string_view key,
             std::string_view text) override;

    // The file that holds an application's settings.
    static QString fileFor(std::string_view application);
};

}  // namespace cindrel::qt
