/*
 * Finds xscreensaver's settings files and turns them into the picture a hack shows. The user's
 * file under the home folder and the first app-defaults file found are read through one bounded
 * reader, and the picture choice is made from both texts. A separate walk picks a random picture
 * from a folder. A file or folder that can't be read yields an empty result instead of an
 * exception.
 */
#include "xscreensaver_prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "core/startup/quoted_argument.h"
#include "services/posix/bounded_file.h"

namespace cindrel::xscreensaver {

namespace fs = std::filesystem;

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The entry's strings live in buffer, so pw_dir must be copied into the returned string before
    // buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string userFilePath() { return homeFolder() + "/.xscreensaver"; }

std::optional<std::string> readTextFile(const std::string& path) {
    posix::BoundedRead read = posix::readBounded(path, kFileLimit);
    // A missing file is an ordinary case and stays silent; other failures get a line on stderr.
    if (!read.bytes && !read.missing)
        std::fprintf(stderr, "cindrel: %s is not read (%s)\n", quotedArgument(path).c_str(), read.why.c_str());
    return std::move(read.bytes);
}

std::optional<std::string> appDefaultsPath() {
    // Where Xt looks for a class's app-defaults on Debian, in its order.
    for (const char* path : {"/etc/X11/app-defaults/XScreenSaver", "/usr/share/X11/app-defaults/XScreenSaver"}) {
        std::error_code error;
        if (fs::is_regular_file(path, error)) return std::string(path);
    }
    return std::nullopt;
}

PictureChoice hackPicture() {
    const std::optional<std::string> user = readTextFile(userFilePath());
    const std::optional<std::string> defaultsPath = appDefaultsPath();
    const std::optional<std::string> defaults = defaultsPath ? readTextFile(*defaultsPath) : std::nullopt;
    // The views borrow from user and defaults, which must outlive the choosePicture call.
    const auto view = [](const std::optional<std::string>& s) {
        return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    return choosePicture(readImagePrefs(view(user), view(defaults)), homeFolder());
}

std::optional<std::string> randomPictureIn(const std::string& folder) {
    constexpr int kMostEntries = 5000;
    std::vector<std::string> pictures;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    int seen = 0;
    // Folders count towards the limit too. An error ends the walk, but pictures already gathered
    // are still used.
    for (; !error && it != fs::recursive_directory_iterator() && seen < kMostEntries; it.increment(error), ++seen) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && isPictureFileName(it->path().filename().string()))
            pictures.push_back(it->path().string());
    }
    if (pictures.empty()) return std::nullopt;
    std::mt19937 pick(std::random_device{}());
    // Both bounds are inclusive, hence size() - 1; the empty check above keeps that from wrapping
    // round.
    return pictures[std::uniform_int_distribution<std::size_t>(0, pictures.size() - 1)(pick)];
}

}  // namespace cindrel::xscreensaver
