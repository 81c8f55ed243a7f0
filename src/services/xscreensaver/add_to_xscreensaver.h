#pragma once
// cindrel --add-to-xscreensaver: puts "cindrel --root" at the end of the
// programs: list in ~/.xscreensaver, creating the file from the daemon's
// app-defaults when it is missing. The file is written whole
// (posix/whole_file.h), so it holds the old list or the new one, never a
// part. Says on standard output what it changed, or on standard error why it
// could not; returns the exit status (0 done or nothing to do, 1 failed).
namespace cindrel::xscreensaver {

int addToXscreensaver();

// cindrel --remove-from-xscreensaver: takes every cindrel entry, switched off
// or not, out of the programs: list in ~/.xscreensaver, and keeps selected:
// on the hack it named. Written whole as above; a file its owner made
// read-only is left alone. Nothing to remove (no file, no entry) is status 0.
int removeFromXscreensaver();

}  // namespace cindrel::xscreensaver
