/*
 * Adds this program's command to the programs: list of the user's xscreensaver file, or makes that
 * file from the app-defaults when there is none. addToXscreensaver gathers both texts, has
 * addProgram work out the edit, and hands the new text to replaceWhole, which swaps it in by a
 * rename. Nothing is written unless the outcome is Added. The result is an exit status, 0 also
 * when the entry was already listed.
 */
#include "add_to_xscreensaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "product.h"
#include "settings/xscreensaver_file.h"
#include "xscreensaver_prefs.h"

namespace cindrel::xscreensaver {

namespace {

namespace fs = std::filesystem;

// "cindrel --root" when the daemon finds this program by that name (on PATH,
// or the package's link in its own folder); the full path otherwise, as for
// a build that is not installed.
std::string entryForThisProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return "cindrel --root";
    std::string folders = "/usr/libexec/xscreensaver";
    if (const char* path = std::getenv("PATH")) folders = std::string(path) + ":" + folders;
    // Without a further colon, find gives npos and min turns it into the size. For "/a:/b" the
    // pieces are 0 to 2 and 3 to 5, then start is 6, past the size of 5, and the loop ends.
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / "cindrel";
        std::error_code e;
        // equivalent compares the files themselves, so a link to this program counts; a candidate
        // that does not exist sets e and is passed over, as is an empty piece of PATH.
        if (end > start && fs::equivalent(candidate, self, e)) return "cindrel --root";
        start = end + 1;
    }
    return self.string() + " --root";
}

// write may take only part of the text, so the rest is offered again; a return of 0 counts as
// failure, which keeps the loop from spinning.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(std::size_t(n));
    }
    return true;
}

// A new file beside `path`, renamed over it: the old text or the new one,
// never a part, also after a crash. Returns "" or why not.
std::string replaceWhole(const fs::path& path, std::string_view text, mode_t mode) {
    const std::string folder = path.parent_path().string();
    // In the same folder because rename cannot cross file systems. mkostemp puts the real name in
    // place of the X's, in this very string.
    std::string name = (path.parent_path() / ".xscreensaver.cindrel-XXXXXX").string();
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a file in " + folder + ": " + std::strerror(errno);
    std::string why;
    // The data must be on the disk before the rename, or a crash could leave the new name on an
    // incomplete file. mkostemp creates the file as 0600, hence the fchmod.
    if (fchmod(fd, mode) != 0 || !writeAll(fd, text) || fsync(fd) != 0) why = std::strerror(errno);
    // close can still report a write error, but an earlier reason is the one kept.
    if (close(fd) != 0 && why.empty()) why = std::strerror(errno);
    if (why.empty() && rename(name.c_str(), path.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) {
        unlink(name.c_str());
        return "cannot write " + path.string() + ": " + why;
    }
    // The rename itself is kept only once the folder is on the disk.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0) why = "wrote " + path.string() + ", but could not sync " + folder + ": " + std::strerror(errno);
    if (dir >= 0) close(dir);
    return why;
}

int failed(const std::string& why) {
    std::fprintf(stderr, "cindrel: %s\n", why.c_str());
    return 1;
}

}  // namespace

int addToXscreensaver() {
    fs::path path = userFilePath();
    std::error_code error;
    // A link (to a file kept with the user's other settings) stays a link.
    if (fs::is_symlink(path, error)) {
        // A rename onto the link would replace the link itself, so its target is worked on
        // instead; weakly_canonical also accepts a target that does not exist yet.
        path = fs::weakly_canonical(path, error);
        if (error) return failed("cannot follow the link " + userFilePath() + ": " + error.message());
    }
    const bool exists = fs::exists(path, error);
    if (exists && !fs::is_regular_file(path, error))
        return failed(path.string() + " is not a regular file; nothing written");
    std::optional<std::string> user;
    if (exists) {
        user = readTextFile(path.string());
        // Stopping here matters: an empty user would pass for a missing file, and the user's own
        // settings could be replaced by the defaults.
        if (!user) return failed("cannot read " + path.string());
    }
    const std::optional<std::string> defaultsPath = appDefaultsPath();
    const std::optional<std::string> defaults = defaultsPath ? readTextFile(*defaultsPath) : std::nullopt;
    const std::string entry = entryForThisProgram();
    const std::string header = "# XScreenSaver Preferences File\n# Written by cindrel --add-to-xscreensaver from " +
                               defaultsPath.value_or("the app-defaults") + "; xscreensaver-settings writes it again.";
    const ProgramsEdit edit = addProgram(user ? std::optional<std::string_view>(*user) : std::nullopt,
                                         defaults ? std::optional<std::string_view>(*defaults) : std::nullopt, entry,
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
    struct stat old {};
    mode_t mode = 0644;
    // The replacement is a new file, so the old permissions are carried over without the file type
    // bits: 0100600 becomes 0600. A file that did not exist gets 0644.
    if (exists && stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    // A folder that could not be synced also ends here with status 1, although the new text is
    // already in place.
    if (const std::string why = replaceWhole(path, edit.text, mode); !why.empty()) return failed(why);
    if (exists)
        std::printf("cindrel: added \"%s\" to the end of the programs: list in %s, after its %zu hacks; selected: "
                    "still names the same hack\n",
                    entry.c_str(), path.c_str(), edit.hacksBefore);
    else
        std::printf("cindrel: created %s from %s, with \"%s\" after its %zu hacks\n", path.c_str(),
                    defaultsPath->c_str(), entry.c_str(), edit.hacksBefore);
    std::printf("cindrel: pick Cindrel in xscreensaver-settings; the daemon reads the list again when the file changes\n");
    return 0;
}

}  // namespace cindrel::xscreensaver
