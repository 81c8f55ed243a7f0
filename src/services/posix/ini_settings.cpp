#include "ini_settings.h"

#include <cstdio>

#include "ini_reader.h"
#include "settings_file.h"

namespace cindrel::posix {

namespace {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> contents(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) return std::nullopt;
    return text;
}

}  // namespace

std::string IniSettingsStore::get(std::string_view application, std::string_view section, std::string_view key,
                                  std::string_view fallback) {
    const std::string path = settingsFileFor(application);
    if (existsAndIsNotRegular(path)) {
        if (refused_.insert(path).second)
            std::fprintf(stderr, "cindrel: %s is not a regular file; it is treated as missing\n", path.c_str());
        return std::string(fallback);
    }
    const std::optional<std::string> text = contents(path);
    if (!text) return std::string(fallback);
    return iniValue(*text, section, key).value_or(std::string(fallback));
}

SaveResult IniSettingsStore::put(std::string_view, std::string_view, std::span<const SettingValue>) {
    return {false, "The settings are stored by the settings dialog (cindrel /c)."};
}

}  // namespace cindrel::posix
