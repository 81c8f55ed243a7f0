#pragma once
// Ending a Wayland run from outside: SIGTERM, SIGINT and SIGHUP.
//
// Implements:
// - handlers that only set a flag, start a two-second grace alarm and write a
//   byte to a pipe (async-signal-safe); the saver window polls the pipe with
//   the compositor's socket, so a signal ends the step's wait at once;
// - the grace alarm: when the orderly way out has not ended the process in
//   time (a compositor that stopped answering), it _exits with status 128 + the
//   signal's number; a second signal does so at once.
namespace cindrel::wayland {

void installTerminationHandlers();
bool terminationRequested();
// Readable once a termination signal has come; -1 before the handlers are installed.
int terminationFd();

}  // namespace cindrel::wayland
