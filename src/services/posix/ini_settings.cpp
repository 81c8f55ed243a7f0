#include "ini_settings.h"

#include <cstdio>

#include "bounded_file.h"
#include "core/startup/quoted_argument.h"
#include "ini_reader.h"
#include "settings_file.h"

namespace cindrel::posix {

namespace {

// Far beyond any settings file the dialog writes (a few hundred bytes), and
// small enough that a huge or sparse file never stalls the start.
constexpr std::size_t kSettingsFileLimit = std::size_t(1) << 20;

}  // namespace

const std::optional<std::string>& IniSettingsStore::text(const std::string& path) {
    if (const auto known = texts_.find(path); known != texts_.end()) return known->second;
    std::optional<std::string>& text = texts_[path];
    if (existsAndIsNotRegular(path)) {
        std::fprintf(stderr, "cindrel: %s is not a regular file; it is treated as missing\n", path.c_str());
        return text;
    }
    BoundedRead read = readBounded(path, kSettingsFileLimit);
    if (!read.bytes && !read.missing)
        std::fprintf(stderr, "cindrel: the settings file %s is not read (%s); the defaults are used\n", quotedArgument(path).c_str(),
                     read.why.c_str());
    text = std::move(read.bytes);
    return text;
}

std::string IniSettingsStore::get(std::string_view application, std::string_view section, std::string_view key,
                                  std::string_view fallback) {
    const std::optional<std::string>& file = text(settingsFileFor(application));
    if (!file) return std::string(fallback);
    return iniValue(*file, section, key).value_or(std::string(fallback));
}

SaveResult IniSettingsStore::put(std::string_view, std::string_view, std::span<const SettingValue>) {
    return {false, "The settings are stored by the settings dialog (cindrel /c)."};
}

}  // namespace cindrel::posix
