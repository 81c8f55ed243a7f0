#pragma once
// Ending the program from outside: SIGTERM, SIGINT and SIGHUP, for the run and
// for the dialogs alike (POSIX only, no toolkit).
//
// Implements:
// - handlers that only set a flag, start a grace timer and write a byte to a
//   pipe (async-signal-safe);
// - the grace timer: when the orderly way out has not ended the process within
//   two seconds (a blocked read, an X server that stopped answering), it _exits
//   with status 128 + the signal's number; a second signal does so at once;
// - terminationRequested(): the saver window's yield turns it into a key press,
//   so a run ends the way a key ends it and everything is put back;
// - terminationFd(): the pipe's read end, which becomes readable when a signal
//   came, for a wait on it (ppoll, Qt's socket notifier); drainTermination()
//   empties it;
// - ignoreBrokenPipes(), the first thing each program does: SIGPIPE ignored, so
//   a write to a closed connection or pipe (the X server or the compositor
//   gone, a standard error whose reader has gone) fails with EPIPE, which the
//   caller sees, instead of killing the process with status 141.

namespace cindrel::posix {

// Before anything is written anywhere.
void ignoreBrokenPipes();
// Installs the handlers; call before anything changes system state.
void installTerminationHandlers();
bool terminationRequested();
// -1 before the handlers are installed.
int terminationFd();
void drainTermination();

}  // namespace cindrel::posix
