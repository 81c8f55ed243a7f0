#include "add_to_xscreensaver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "services/posix/bounded_file.h"
#include "services/posix/whole_file.h"
#include "product.h"
#include "core/settings/xscreensaver_file.h"
#include "xscreensaver_prefs.h"

namespace cindrel::xscreensaver {

namespace {

namespace fs = std::filesystem;

// "cindrel --root" when the daemon finds this program by that name (on PATH,
// or the package's link in its own folder); the full path otherwise, as for
// a build that is not installed, as one sh word; nothing for a path that
// cannot be written into the file safely.
std::optional<std::string> entryForThisProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return "cindrel --root";
    std::string folders = "/usr/libexec/xscreensaver";
    if (const char* path = std::getenv("PATH")) folders = std::string(path) + ":" + folders;
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / "cindrel";
        std::error_code e;
        if (end > start && fs::equivalent(candidate, self, e)) return "cindrel --root";
        start = end + 1;
    }
    const std::optional<std::string> word = shellWord(self.string());
    if (!word) return std::nullopt;
    return *word + " --root";
}

int failed(const std::string& why) {
    std::fprintf(stderr, "cindrel: %s\n", why.c_str());
    return 1;
}

// ~/.xscreensaver, or the file it links to (one kept with the user's other
// settings), so that a link stays a link; empty when the link is broken.
fs::path userFile() {
    fs::path path = userFilePath();
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        path = fs::weakly_canonical(path, error);
        if (error) return {};
    }
    return path;
}

// Its folder may let it be replaced, but a file its owner made read-only is
// not for this program to rewrite (the daemon's settings program would not
// write it either); the mode decides, as root's access() would say yes.
bool readOnly(const fs::path& path) {
    std::error_code error;
    return (fs::status(path, error).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// The whole file, or the one line that says why it was not read.
std::optional<std::string> readWhole(const fs::path& path, std::string& why) {
    posix::BoundedRead read = posix::readBounded(path.string(), kFileLimit);
    if (!read.bytes) why = "cannot read " + path.string() + ": " + read.why;
    return std::move(read.bytes);
}

}  // namespace

int addToXscreensaver() {
    const fs::path path = userFile();
    if (path.empty()) return failed("cannot follow the link " + userFilePath());
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (exists && !fs::is_regular_file(path, error))
        return failed(path.string() + " is not a regular file; nothing written");
    if (exists && readOnly(path)) return failed(path.string() + " is read-only; nothing written");
    const std::optional<std::string> entry = entryForThisProgram();
    if (!entry)
        return failed("this program's path holds a newline, another control character or a backslash, which "
                      "~/.xscreensaver cannot hold safely; nothing written (install it, or move it)");
    std::optional<std::string> user;
    std::string why;
    if (exists && !(user = readWhole(path, why))) return failed(why + "; nothing written");
    const std::optional<std::string> defaultsPath = appDefaultsPath();
    const std::optional<std::string> defaults = defaultsPath ? readTextFile(*defaultsPath) : std::nullopt;
    const std::string header = "# XScreenSaver Preferences File\n# Written by cindrel --add-to-xscreensaver from " +
                               defaultsPath.value_or("the app-defaults") + "; xscreensaver-settings writes it again.";
    const ProgramsEdit edit = addProgram(user ? std::optional<std::string_view>(*user) : std::nullopt,
                                         defaults ? std::optional<std::string_view>(*defaults) : std::nullopt, *entry,
                                         header);
    switch (edit.outcome) {
        case ProgramsEdit::Outcome::NoList:
            return failed(exists ? path.string() + " has no programs: list, and xscreensaver's app-defaults are missing; nothing written"
                                 : "there is no " + path.string() +
                                       " and no app-defaults of xscreensaver's to make it from (is xscreensaver installed?); nothing written");
        case ProgramsEdit::Outcome::AlreadyListed:
            std::printf("cindrel: %s already lists \"%s\"; nothing changed\n", path.c_str(), edit.listed.c_str());
            return 0;
        case ProgramsEdit::Outcome::Added: break;
    }
    // A new file gets the old one's permissions, or those the umask leaves.
    if (const int error = posix::replaceWhole(path.string(), edit.text); error != 0)
        return failed("cannot write " + path.string() + ": " + std::strerror(error));
    if (exists)
        std::printf("cindrel: added \"%s\" to the end of the programs: list in %s, after its %zu hacks; selected: "
                    "still names the same hack\n",
                    entry->c_str(), path.c_str(), edit.hacksBefore);
    else
        std::printf("cindrel: created %s from %s, with \"%s\" after its %zu hacks\n", path.c_str(),
                    defaultsPath->c_str(), entry->c_str(), edit.hacksBefore);
    std::printf("cindrel: pick Cindrel in xscreensaver-settings; the daemon reads the list again when the file changes\n");
    return 0;
}

int removeFromXscreensaver() {
    const fs::path path = userFile();
    if (path.empty()) return failed("cannot follow the link " + userFilePath());
    std::error_code error;
    if (!fs::exists(path, error)) {
        std::printf("cindrel: there is no %s, so nothing to remove\n", path.c_str());
        return 0;
    }
    if (!fs::is_regular_file(path, error)) return failed(path.string() + " is not a regular file; nothing changed");
    std::string why;
    const std::optional<std::string> user = readWhole(path, why);
    if (!user) return failed(why + "; nothing changed");
    const ProgramsRemoval removal = removeProgram(*user, "cindrel");
    if (removal.outcome == ProgramsRemoval::Outcome::NotListed) {
        std::printf("cindrel: the programs: list in %s has no cindrel entry; nothing changed\n", path.c_str());
        return 0;
    }
    if (readOnly(path))
        return failed(path.string() + " is read-only; nothing changed (make it writable, or take the entry out by hand)");
    if (const int error = posix::replaceWhole(path.string(), removal.text); error != 0)
        return failed("cannot write " + path.string() + ": " + std::strerror(error));
    for (const std::string& entry : removal.removed)
        std::printf("cindrel: removed \"%s\" from the programs: list in %s\n", entry.c_str(), path.c_str());
    if (removal.selectedBefore && removal.selectedAfter == -1)
        std::printf("cindrel: it was the selected hack; selected: is now -1, so pick another in xscreensaver-settings\n");
    else if (removal.selectedBefore != removal.selectedAfter)
        std::printf("cindrel: selected: is now %ld, which names the hack it named before\n", *removal.selectedAfter);
    return 0;
}

}  // namespace cindrel::xscreensaver
