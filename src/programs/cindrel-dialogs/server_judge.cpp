#include "server_judge.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace cindrel::dialogs {

namespace {

// How long the sockets of a killed server may take to close, at most: the
// server's own exit may be that slow on a loaded machine, after Qt has seen
// its connection break. What the child writes is held as long, so a line of a
// server that stays comes a second late.
constexpr int kClosingMs = 1000;
constexpr int kPassedOn[] = {SIGTERM, SIGINT, SIGHUP};

volatile pid_t child = -1;

void passOn(int sig) {
    const int saved = errno;
    if (child > 0) kill(child, sig);
    errno = saved;
}

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// Whether the server's end of the connection has closed (end of file or an
// error). What the server sent all the same (the events every client gets,
// such as a keyboard mapping's change) is read and dropped: this process
// makes no request, and unread bytes would hide the end of file behind them.
bool peerClosed(int socket) {
    char buffer[256];
    for (;;) {
        const ssize_t n = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno == EINTR) continue;
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

bool closesWithin(int socket, int ms) {
    const long long end = nowMs() + ms;
    for (;;) {
        if (peerClosed(socket)) return true;
        const long long left = end - nowMs();
        if (left <= 0) return false;
        pollfd fd{socket, POLLIN, 0};
        poll(&fd, 1, int(left));
    }
}

void writeOut(std::string& held) {
    for (std::size_t done = 0; done < held.size();) {
        const ssize_t n = write(STDERR_FILENO, held.data() + done, held.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // standard error closed: only the output is lost
        done += std::size_t(n);
    }
    held.clear();
}

// What the child writes, held and let out, and the server watched, until the
// child has ended. A child still running a second after the server has gone
// (an exit that hangs in Qt's threads) is killed: the dialogs cannot go on.
class Relay {
public:
    Relay(int output, int serverFd, int childFd) : output_(output), server_(serverFd), child_(childFd) {}

    void untilChildEnds() {
        for (;;) {
            pollfd fds[3] = {{child_, POLLIN, 0}, {output_, POLLIN, 0}, {gone_ ? -1 : server_, POLLIN, 0}};
            if (poll(fds, 3, timeout()) < 0 && errno != EINTR) break;
            if (child_ >= 0 ? fds[0].revents != 0 : reaped()) break;
            if (fds[1].revents) take();
            if (fds[2].revents) watchServer();
            if (gone_ && !killed_ && nowMs() >= goneAt_ + kClosingMs) killed_ = kill(child, SIGKILL) == 0;
            if (!held_.empty() && nowMs() >= since_ + kClosingMs && !watchServer()) writeOut(held_);
        }
        // What the child wrote last; a process it left behind may hold the pipe open.
        if (output_ >= 0) fcntl(output_, F_SETFL, O_NONBLOCK);
        while (output_ >= 0) take();
    }
    std::string& held() { return held_; }
    bool gone() const { return gone_; }
    // The child's status (waited for here).
    int status() {
        while (!reaped_ && waitpid(child, &status_, 0) < 0 && errno == EINTR) {
        }
        return status_;
    }

private:
    int timeout() const {
        long long until = -1;
        if (!held_.empty() && !gone_) until = since_ + kClosingMs;
        if (gone_ && !killed_) until = goneAt_ + kClosingMs;
        const int ms = until < 0 ? -1 : int(std::max(0LL, until - nowMs()));
        // Without a pidfd to wait on, the child's end is looked for now and then.
        return child_ >= 0 ? ms : ms < 0 ? 100 : std::min(ms, 100);
    }
    bool reaped() {
        reaped_ = waitpid(child, &status_, WNOHANG) == child;
        return reaped_;
    }
    // Whether the server has gone; the moment it was first seen gone.
    bool watchServer() {
        if (!gone_ && peerClosed(server_)) gone_ = true, goneAt_ = nowMs();
        return gone_;
    }
    void take() {
        char buffer[4096];
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) return;
        if (n <= 0) {
            close(output_);
            output_ = -1;
            return;
        }
        if (held_.empty()) since_ = nowMs();
        held_.append(buffer, std::size_t(n));
    }

    int output_, server_, child_;
    std::string held_;
    long long since_ = 0, goneAt_ = 0;
    bool gone_ = false, killed_ = false, reaped_ = false;
    int status_ = 0;
};

// This process ends as the child did.
[[noreturn]] void endAs(int status) {
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    const int sig = WTERMSIG(status);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

[[noreturn]] void judge(int output, int serverFd, const std::string& lost) {
    struct sigaction action = {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : kPassedOn) sigaction(sig, &action, nullptr);
    Relay relay(output, serverFd, int(syscall(SYS_pidfd_open, child, 0)));
    relay.untilChildEnds();
    const int status = relay.status();
    const bool failed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 1);
    if (failed && (relay.gone() || closesWithin(serverFd, kClosingMs))) {
        std::string line = lost;
        writeOut(line);
        _exit(1);
    }
    writeOut(relay.held());
    endAs(status);
}

}  // namespace

void judgeServerLoss(int serverFd, const std::string& lost) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;  // no judge: the dialogs run all the same
    const pid_t parent = getpid();
    child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // The connection is the judge's: a disconnect here would shut it down there too.
        const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (devNull >= 0) dup2(devNull, serverFd), close(devNull);
        return;
    }
    close(pipeFds[1]);
    judge(pipeFds[0], serverFd, lost);
}

}  // namespace cindrel::dialogs
