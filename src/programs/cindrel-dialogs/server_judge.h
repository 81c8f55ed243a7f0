#pragma once
// The one judge of "the X server has gone" for the dialogs program. Qt's xcb
// plugin answers a server that goes away in many ways: its own warnings, a
// message that the connection broke, Xlib's I/O error of two lines, and, on a
// loaded machine, a crash on a reply it never got (seen as it lists the
// screens while it opens). None of that is the user's business: the program
// says one line and ends with status 1.
//
// So the dialogs run in a child process, and this process, which loads
// nothing of Qt's beyond the mapping, keeps a connection of its own to the
// server, never read, and judges from it alone:
// - the child's standard error comes through a pipe, held for a second (as
//   long as a killed server's sockets may take to close) and then written
//   out, unless the server has gone by then (held on until the child ends,
//   then dropped);
// - SIGTERM, SIGINT and SIGHUP are passed on to the child; the child is
//   killed when this process dies (a SIGKILL of the program kills the dialogs
//   as it did when they were one process);
// - a child still running a second after the server has gone is killed (its
//   exit can hang in Qt's threads, and the dialogs cannot go on);
// - when the child ends with status 1 or by a signal and the connection reads
//   end of file now or within a second (a killed server's sockets close one
//   after another), the one line and status 1; otherwise what was held, and
//   the child's own end: its status, or its signal (with no core file of this
//   process: the child's is the one that tells).
// A crash stays a crash of the child, with its core file, wherever the server is.
#include <string>

namespace cindrel::dialogs {

// Forks. Returns in the child, whose standard error now goes to this process;
// never returns in this process. `serverFd`: a socket connected to the X
// server, closed in the child (this process's alone); `lost`: the line.
void judgeServerLoss(int serverFd, const std::string& lost);

}  // namespace cindrel::dialogs
