/*
 * Turns a SIGSEGV or SIGBUS into one prepared line and status 1 when the server's end of a socket
 * closes within a second; otherwise the crash goes to the handlers that were there before. The
 * constructor installs the handler with the first line, opened() switches to the second, and the
 * destructor restores. A signal handler gets no object, so the state is global and serves one
 * guard at a time.
 */
#include "server_loss_guard.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace cindrel::qt {

namespace {

int serverSocket = -1;
// The two lines, each written whole before `line` points at it.
struct Line {
    char text[256];
    std::size_t length = 0;
} lines[2];
volatile sig_atomic_t line = 0;
struct sigaction previous[2];
constexpr int kSignals[2] = {SIGSEGV, SIGBUS};

void keep(Line& to, const std::string& text) {
    // Text beyond 256 bytes is cut; no terminator is stored, as write goes by the length.
    to.length = std::min(text.size(), sizeof to.text);
    std::memcpy(to.text, text.data(), to.length);
}

// Whether the server's end of the socket closes within `ms` milliseconds.
bool closesWithin(int socket, int ms) {
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (peerClosed(socket)) return true;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long spent = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (spent >= ms) return false;
        pollfd fd{socket, POLLIN, 0};
        // The result is not needed: after an event, a timeout or a signal the loop looks again,
        // and 300 ms spent of 1000 leaves a wait of 700.
        poll(&fd, 1, int(ms - spent));
    }
}

// Only async-signal-safe calls: poll, recv, clock_gettime, write, _exit,
// sigaction, raise.
void onCrash(int sig) {
    if (closesWithin(serverSocket, 1000)) {
        const Line& said = lines[line];
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, said.text, said.length);
        _exit(1);
    }
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    // The signal is blocked while this handler runs, so the raised one reaches the restored
    // handler on return.
    raise(sig);
}

}  // namespace

bool peerClosed(int socket) {
    pollfd fd{socket, POLLIN, 0};
    char byte;
    // recv is asked only once poll reports something, so its failure for lack of data is not taken
    // for a close; MSG_PEEK leaves the byte for the connection's reader.
    return poll(&fd, 1, 0) == 1 &&
           ((fd.revents & (POLLHUP | POLLERR)) || recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0);
}

ServerLossGuard::ServerLossGuard(int serverFd, const std::string& opening) {
    if (serverFd < 0) return;
    serverSocket = serverFd;
    keep(lines[0], opening);
    line = 0;
    struct sigaction action = {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

void ServerLossGuard::opened(const std::string& gone) {
    if (serverSocket < 0) return;
    keep(lines[1], gone);
    line = 1;
}

ServerLossGuard::~ServerLossGuard() {
    if (serverSocket < 0) return;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    serverSocket = -1;
}

}  // namespace cindrel::qt
