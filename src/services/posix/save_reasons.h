#pragma once
// Why the settings could not be saved, in words for the user (the dialog shows
// them in its message box), from the errno of the step that failed and what is
// on the disk now.
#include <string>

namespace cindrel::posix {

// A path as the message shows it, in curly quotes.
std::string quotedPath(const std::string& path);

// Why the folder `folder` could not be made: the first part of it that exists is the reason.
std::string whyNoFolder(const std::string& folder);

// Why `file` could not be written.
std::string whyNotWritten(const std::string& file, int error);

}  // namespace cindrel::posix
