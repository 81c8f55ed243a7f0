#pragma once
// cindrel --add-to-xscreensaver: puts "cindrel --root" at the end of the
// programs: list in ~/.xscreensaver, creating the file from the daemon's
// app-defaults when it is missing. The file is written whole
// (posix/whole_file.h), so it holds the old list or the new one, never a
// part. Says on standard output what it changed, or on standard error why it
// could not; returns the exit status (0 done or nothing to do, 1 failed).
namespace cindrel::xscreensaver {

int addToXscreensaver();

}  // namespace cindrel::xscreensaver
