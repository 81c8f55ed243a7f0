/*
 * Turns a crash into one line and status 1 when the server's socket has closed. The constructor
 * puts the socket, the text and the previous handlers in file-level state, where the signal
 * handler can reach them, so only one guard may live at a time.
 */
#include "opening_guard.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace cindrel::qt {

namespace {

int serverSocket = -1;
char text[256];
std::size_t textLength = 0;
struct sigaction previous[2];
constexpr int kSignals[2] = {SIGSEGV, SIGBUS};

// Only async-signal-safe calls: poll, recv, write, _exit, sigaction, raise.
void onCrash(int sig) {
    if (peerClosed(serverSocket)) {
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, textLength);
        _exit(1);
    }
    // The signal is blocked while its handler runs, so the raised one arrives on return, at the
    // restored handler.
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    raise(sig);
}

}  // namespace

bool peerClosed(int socket) {
    pollfd fd{socket, POLLIN, 0};
    char byte;
    // Waiting data peeks as 1 and counts as open; end of file peeks as 0.
    return poll(&fd, 1, 0) == 1 &&
           ((fd.revents & (POLLHUP | POLLERR)) || recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0);
}

OpeningGuard::OpeningGuard(int serverFd, const std::string& line) {
    if (serverFd < 0) return;
    serverSocket = serverFd;
    textLength = std::min(line.size(), sizeof text);
    std::memcpy(text, line.data(), textLength);
    struct sigaction action = {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    // Installed last, once the state onCrash reads is filled.
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

OpeningGuard::~OpeningGuard() {
    if (serverSocket < 0) return;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    serverSocket = -1;
}

}  // namespace cindrel::qt
