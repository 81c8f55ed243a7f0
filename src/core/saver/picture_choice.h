#pragma once
// What a hack smears, by the image settings xscreensaver's image-using hacks
// obey: grabDesktopImages (may the desktop be shown, in a preview and on a
// locked screen too), chooseRandomImages and imageDirectory (a random picture
// from that folder). Where neither is allowed, or nothing comes of them, the
// built-in picture: never the desktop.
#include <optional>
#include <string>
#include <string_view>

namespace cindrel {

struct ImagePrefs {
    bool grabDesktopImages = false;  // Debian's default, and the one that shows nothing private
    bool chooseRandomImages = false;
    std::string imageDirectory;
};

// The settings from ~/.xscreensaver over the daemon's app-defaults (either
// may be missing); a setting neither has keeps the default above.
ImagePrefs readImagePrefs(std::optional<std::string_view> userFile, std::optional<std::string_view> appDefaults);

struct PictureChoice {
    enum class Source {
        Desktop,  // the daemon's screenshot (for the root, the root's own contents)
        Folder,   // a random picture from `folder`
        BuiltIn,  // builtInPicture()
    };
    Source source = Source::BuiltIn;
    std::string folder;  // absolute, "~/" expanded
};

// `home`: for an imageDirectory given as "~/...". A feed's address (the
// settings allow one) is not a folder: the built-in picture stands in.
PictureChoice choosePicture(const ImagePrefs& prefs, std::string_view home);

// Whether a file's name says it holds a picture the hack can read: PNG or JPEG.
bool isPictureFileName(std::string_view name);

}  // namespace cindrel
