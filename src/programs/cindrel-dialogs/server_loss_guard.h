#pragma once
// Qt's xcb plugin does not check every reply: an X server that goes away under
// it can crash it (seen: a null RandR monitor reply read while the screens are
// listed as it opens, and crashes later in a start on a loaded machine). While
// the guard lives, a crash where the server has gone (the program's own
// connection to it, kept open for this, reads end of file, now or within a
// second: a killed server's sockets close one after another) writes the line
// of the moment and ends with status 1; any other crash stays a crash.
#include <string>

namespace cindrel::qt {

// Whether the peer of a connected socket that is never read from has closed
// it (end of file or an error; async-signal-safe).
bool peerClosed(int socket);

class ServerLossGuard {
public:
    // `serverFd`: a socket connected to the X server (-1: no guard);
    // `opening`: the line while Qt opens its display.
    ServerLossGuard(int serverFd, const std::string& opening);
    ~ServerLossGuard();
    ServerLossGuard(const ServerLossGuard&) = delete;
    ServerLossGuard& operator=(const ServerLossGuard&) = delete;

    // Qt has opened its display: from now on the line is `gone`.
    void opened(const std::string& gone);
};

}  // namespace cindrel::qt
