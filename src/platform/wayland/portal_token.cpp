/*
 * Finds, reads and replaces the one small file that holds the restore token; all three public
 * functions go through restoreTokenPath, so they agree on the place.
 */
#include "portal_token.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "services/posix/whole_file.h"

namespace cindrel::wayland {

namespace {

std::string stateFolder() {
    // A relative XDG_STATE_HOME is passed over. With HOME unset or empty too, the folder is
    // ./.local/state.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') return state;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state";
}

// Every missing folder of `path`, made 0700: the folder holds a secret.
int makeFolders(const std::string& path) {
    // The search starts at 1 to step over the leading slash. For /a/b it makes /a, then /a/b,
    // where no further slash is found and the loop ends.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

}  // namespace

std::string restoreTokenPath() { return stateFolder() + "/cindrel/screencast-token"; }

std::string readRestoreToken() {
    std::ifstream in(restoreTokenPath());
    std::string token;
    std::getline(in, token);
    return token;
}

int keepRestoreToken(const std::string& token) {
    const std::string path = restoreTokenPath();
    // A file that is already gone counts as removed.
    if (token.empty()) return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    if (const int error = makeFolders(posix::folderOf(path))) return error;
    return posix::replaceWhole(path, token + "\n", 0600);
}

}  // namespace cindrel::wayland
