/*
 * Works out where an application's INI file lies, from the environment and, failing that, the
 * password database. No folder or file is made here.
 */
#include "settings_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace cindrel::posix {

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    // A user without an entry gives status 0 with `found` null, hence both tests. pw_dir points
    // into `buffer`, and the return copies it before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    return homeFolder() + "/.config";
}

}  // namespace

std::string settingsFileFor(std::string_view application) {
    return configHome() + "/cindrel/" + std::string(application) + ".ini";
}

bool existsAndIsNotRegular(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

}  // namespace cindrel::posix
