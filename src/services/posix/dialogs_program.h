#pragma once
// The settings dialog and the message boxes live in a program of their own,
// cindrel-dialogs (src/platform/qt/), installed with the program's private
// parts (libexec/cindrel/), so a saver run never links or loads the toolkit.
// The program is found from its own executable's place: the build tree lays
// itself out as the installed tree does (bin/, libexec/cindrel/).
#include <string>

namespace cindrel::posix {

// This executable's path (so a child started from it is named after it);
// /proc/self/exe where the file has been replaced since it started.
std::string thisProgram();

// Where cindrel-dialogs is for this executable.
std::string dialogsProgram();

// Replaces this process with cindrel-dialogs and the same arguments, argv[0]
// included (so the process id, its signals and its exit status stay the
// caller's); returns only when that failed, with status 1 and one line on
// standard error.
int execDialogs(char** argv);

}  // namespace cindrel::posix
