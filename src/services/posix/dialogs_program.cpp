#include "dialogs_program.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace cindrel::posix {

std::string thisProgram() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, std::size_t(n)) : std::string();
    // Replaced since it started (a package upgrade): the running file itself.
    if (path.empty() || path.ends_with(" (deleted)")) return "/proc/self/exe";
    return path;
}

std::string dialogsProgram() {
    std::string folder = thisProgram();
    folder = folder.substr(0, folder.rfind('/') + 1);
    return folder + CINDREL_DIALOGS_FROM_BIN "/cindrel-dialogs";
}

int execDialogs(char** argv) {
    const std::string program = dialogsProgram();
    // argv[0] stays the program's name, which the dialogs take as theirs (WM_CLASS).
    execv(program.c_str(), argv);
    std::fprintf(stderr, "cindrel: cannot run the dialogs program %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace cindrel::posix
