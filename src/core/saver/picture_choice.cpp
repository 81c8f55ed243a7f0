/*
 * Turns the text of two xscreensaver settings files into image preferences, then those preferences
 * and the home folder into one choice of picture source. It works on strings alone: no file is
 * opened and no folder is checked to exist. The file name test stands apart and goes by the
 * extension.
 */
#include "core/saver/picture_choice.h"

#include <algorithm>
#include <cctype>

#include "core/settings/xscreensaver_file.h"

namespace cindrel {

ImagePrefs readImagePrefs(std::optional<std::string_view> userFile, std::optional<std::string_view> appDefaults) {
    ImagePrefs prefs;
    // The user's file wins where it says something; the app-defaults fill in the rest.
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
        // A name the user's file sets to nothing still counts as found, so an empty imageDirectory
        // there hides the one in the app-defaults.
        if (userFile)
            if (auto v = resourceValue(*userFile, name)) return v;
        if (appDefaults) return resourceValue(*appDefaults, name);
        return std::nullopt;
    };
    if (const auto v = value("grabDesktopImages")) prefs.grabDesktopImages = resourceTrue(*v);
    if (const auto v = value("chooseRandomImages")) prefs.chooseRandomImages = resourceTrue(*v);
    if (const auto v = value("imageDirectory")) prefs.imageDirectory = *v;
    return prefs;
}

PictureChoice choosePicture(const ImagePrefs& prefs, std::string_view home) {
    PictureChoice choice;
    if (prefs.grabDesktopImages) {
        choice.source = PictureChoice::Source::Desktop;
        return choice;
    }
    std::string folder = prefs.imageDirectory;
    // With home "/home/u", "~/Pics" becomes "/home/u/Pics"; "~other/Pics" is left as it is and
    // then fails the leading slash test below.
    if (folder == "~" || folder.starts_with("~/")) folder = std::string(home) + folder.substr(1);
    if (!prefs.chooseRandomImages || folder.empty() || folder.front() != '/' ||
        folder.find("://") != std::string::npos)
        return choice;
    choice.source = PictureChoice::Source::Folder;
    choice.folder = std::move(folder);
    return choice;
}

bool isPictureFileName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // An empty name has no dot, so the first test settles it before front() is reached.
    if (dot == std::string_view::npos || dot == 0 || name.front() == '.') return false;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // What the run's decoder reads (services/xscreensaver/picture_file.h): a
    // file it could not read would leave the built-in picture in its place.
    for (std::string_view known : {"png", "jpg", "jpeg", "jpe"})
        if (extension == known) return true;
    return false;
}

}  // namespace cindrel
