#pragma once
// Qt's xcb plugin, opening its display, does not check every reply: an X
// server that goes away in the middle can crash it (seen: a null RandR monitor
// reply read while the screens are listed). While the guard lives, a crash
// where the server has gone (the program's own connection to it, kept open
// for this, reads end of file) writes `line` and ends with status 1; any other
// crash stays a crash.
#include <string>

namespace cindrel::qt {

// Whether the peer of a connected socket that is never read from has closed
// it (end of file or an error; async-signal-safe).
bool peerClosed(int socket);

class OpeningGuard {
public:
    // `serverFd`: a socket connected to the X server (-1: no guard).
    OpeningGuard(int serverFd, const std::string& line);
    ~OpeningGuard();
    OpeningGuard(const OpeningGuard&) = delete;
    OpeningGuard& operator=(const OpeningGuard&) = delete;
};

}  // namespace cindrel::qt
