#include "termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace cindrel::posix {

namespace {

// Long enough for the orderly way out (a run's last step, a dialog closing, a
// save finishing), short enough to count as prompt.
constexpr unsigned kGraceSeconds = 2;

std::atomic<bool> requested{false};
volatile sig_atomic_t forcedStatus = 1;
int wakePipe[2] = {-1, -1};

// The orderly way out did not finish in time: something blocks (a read that
// never returns, an X server that stopped answering). Ending here is sound
// because what the program borrowed from the X server is held per client
// (the screen-saver suspension, the grabs, the blank cursor on its own
// window), and the server gives it back when the connection closes.
void onGraceOver(int) {
    static const char line[] = "cindrel: did not end within 2 seconds of the signal; ended at once\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
    _exit(forcedStatus);
}

void onSignal(int sig) {
    // A second signal means the user will not wait.
    if (requested.exchange(true)) _exit(128 + sig);
    forcedStatus = 128 + sig;
    alarm(kGraceSeconds);
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost.
        [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
    }
}

}  // namespace

// A write to a closed socket or pipe (the X server gone, a host that closed
// our standard error) fails with EPIPE where it is made, and the run ends
// through that failure (a broken connection), or goes on where only a message
// was lost, not by the signal's default death.
void ignoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

void installTerminationHandlers() {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls restart, so no code on the orderly way out meets an
    // unexpected EINTR; one that blocks for good is cut short by the grace timer.
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
    action.sa_handler = onGraceOver;
    sigaction(SIGALRM, &action, nullptr);
}

bool terminationRequested() { return requested.load(); }

int terminationFd() { return wakePipe[0]; }

void drainTermination() {
    if (wakePipe[0] < 0) return;
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {}
}

}  // namespace cindrel::posix
