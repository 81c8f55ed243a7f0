/*
 * Turns termination signals into a flag and a readable pipe for the main loop, with an alarm as
 * the fallback that ends the process. The handlers share `received` and the pipe, which is made
 * before they are installed.
 */
#include "wayland_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace cindrel::wayland {

namespace {

volatile sig_atomic_t received = 0;
int pipeFds[2] = {-1, -1};

void onAlarm(int) { _exit(128 + int(received)); }

void onTermination(int signal) {
    if (received) _exit(128 + signal);
    // Set before alarm(), since onAlarm builds the exit status from it: SIGTERM, 15, gives 143.
    received = signal;
    alarm(2);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pipeFds[1], &byte, 1);
}

}  // namespace

void installTerminationHandlers() {
    // A repeated call keeps the existing pipe. O_NONBLOCK keeps the handler's write from stalling
    // on a full pipe.
    if (pipeFds[0] < 0 && pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) pipeFds[0] = pipeFds[1] = -1;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onAlarm;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = onTermination;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool terminationRequested() { return received != 0; }

int terminationFd() { return pipeFds[0]; }

}  // namespace cindrel::wayland
