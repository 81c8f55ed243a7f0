/*
 * Turns the steps of IdleWatch into action: arming the source, starting the saver, noting when to
 * wake. watchIdle builds a Loop and runs it; each round takes queued events, sleeps in one wait,
 * then reports what happened back to IdleWatch with the current time. The answers go through
 * take(), which alone sets the wake time. Loop owns the child process, so leaving it ends a saver
 * that still runs.
 */
#include "services/posix/idle_watcher.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/idle/idle_watch.h"
#include "services/posix/dialogs_program.h"
#include "services/posix/termination.h"

extern char** environ;

namespace cindrel::posix {

namespace {

// The monotonic clock keeps a change of the wall clock from moving the wake times.
IdleTime nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return IdleTime(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// The saver: this program with /s, its own process.
class SaverChild {
public:
    ~SaverChild() { end(); }
    bool running() const { return pid_ > 0; }
    int fd() const { return pidfd_; }

    void start() {
        const std::string self = thisProgram();
        char name[] = "cindrel";
        char run[] = "/s";
        char* arguments[] = {name, run, nullptr};
        if (posix_spawn(&pid_, self.c_str(), nullptr, nullptr, arguments, environ) != 0) {
            std::fprintf(stderr, "cindrel: could not start the saver\n");
            // After a failed spawn the pid is not to be relied on; 0 makes running() false, which
            // take() checks.
            pid_ = 0;
            return;
        }
        // The descriptor becomes readable when the child ends, which lets ppoll wait for it beside
        // the others.
        pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
    }
    // Whether the child has ended (reaped).
    bool reaped() {
        if (!running()) return false;
        int status = 0;
        // With WNOHANG the result is 0 while the child still runs, so only its own pid means that
        // it has ended.
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        forget();
        return true;
    }
    // A signal ends the saver as it ends any run; then it is waited for.
    void end() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        int status = 0;
        // A signal may interrupt the wait; without the retry the child would be forgotten before
        // it was reaped.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        forget();
    }

private:
    // Once reaped, the pid may be given to another process, so it is cleared to keep end() from
    // signalling a stranger.
    void forget() {
        if (pidfd_ >= 0) close(pidfd_);
        pidfd_ = -1;
        pid_ = 0;
    }
    pid_t pid_ = 0;
    int pidfd_ = -1;
};

struct Loop {
    Loop(IdleSource& s, std::chrono::milliseconds t, InhibitionSource* i) : source(s), timeout(t), inhibitions(i) {}

    IdleSource& source;
    std::chrono::milliseconds timeout;
    InhibitionSource* inhibitions;
    // Built from timeout, which therefore has to be declared before it.
    IdleWatch watch{IdleTime(timeout.count())};
    SaverChild saver;
    std::optional<IdleTime> wakeAt;

    // Each step replaces the wake time, so a step without one cancels the earlier one.
    void take(IdleStep step) {
        wakeAt = step.wakeAt;
        if (step.rearm) {
            source.arm(timeout);
            watch.armed(nowMs());
        }
        if (step.start) saver.start();
        // A start that did not happen is not a run.
        if (step.start && !saver.running()) take(watch.runEnded(nowMs()));
    }

    // A wait for the source, the signal pipe, the child and the inhibitions.
    void wait(bool& sourceReadable, bool& inhibitionsReadable) {
        // ppoll skips negative descriptors, so an absent saver or inhibition source keeps its slot
        // and the indexes below stay fixed.
        pollfd fds[4] = {{source.fd(), POLLIN, 0},
                         {terminationFd(), POLLIN, 0},
                         {saver.fd(), POLLIN, 0},
                         {inhibitions ? inhibitions->fd() : -1, POLLIN, 0}};
        timespec left{};
        const timespec* limit = nullptr;
        if (wakeAt) {
            // A wake time already past gives a zero wait, not a negative one; 1500 ms left become
            // 1 s and 500000000 ns.
            const IdleTime ms = *wakeAt > nowMs() ? *wakeAt - nowMs() : 0;
            left = {time_t(ms / 1000), long(ms % 1000) * 1'000'000};
            limit = &left;
        }
        sourceReadable = inhibitionsReadable = false;
        // On a timeout or an interrupting signal both flags stay false, and run() checks the
        // termination request and the wake time itself.
        if (ppoll(fds, 4, limit, nullptr) <= 0) return;
        sourceReadable = fds[0].revents != 0;
        inhibitionsReadable = fds[3].revents != 0;
    }

    int run() {
        take(watch.runEnded(nowMs()));  // armed afresh, as after a run
        if (inhibitions) take(watch.inhibited(nowMs(), inhibitions->process()));
        for (;;) {
            // What the source holds already (said at arming, read with a
            // reply) never wakes the wait: taken first.
            if (!handle(false)) return lost();
            if (!source.prepare()) return lost();
            bool sourceReadable = false, inhibitionsReadable = false;
            wait(sourceReadable, inhibitionsReadable);
            if (terminationRequested()) return 0;
            // Asked in every round, whichever descriptor woke the wait, and before new events, so
            // IdleWatch hears of the run's end first.
            if (saver.reaped()) take(watch.runEnded(nowMs()));
            if (!handle(sourceReadable)) return lost();
            if (inhibitionsReadable) take(watch.inhibited(nowMs(), inhibitions->process()));
            // Looks at the wake time as the steps above left it, since any of them may have moved
            // or cancelled it.
            if (wakeAt && *wakeAt <= nowMs()) take(watch.woke(nowMs()));
        }
    }

    bool handle(bool readable) {
        std::vector<IdleEvent> events;
        if (!source.dispatch(readable, events)) return false;
        for (const IdleEvent event : events)
            take(event == IdleEvent::Idle ? watch.idle(nowMs()) : watch.active(nowMs()));
        return true;
    }

    int lost() {
        std::fprintf(stderr, "cindrel: %s\n", source.lostText().c_str());
        saver.end();
        return 1;
    }
};

}  // namespace

int watchIdle(IdleSource& source, std::chrono::milliseconds timeout, InhibitionSource* inhibitions) {
    Loop loop(source, timeout, inhibitions);
    return loop.run();
}

std::chrono::milliseconds idleTimeout(int minutes) {
#ifdef CINDREL_TEST_HOOKS
    // An empty variable counts as unset, and 250 gives 250 ms.
    if (const char* ms = std::getenv("CINDREL_TEST_IDLE_MS"); ms && *ms) return std::chrono::milliseconds(std::atoll(ms));
#endif
    return std::chrono::minutes(minutes);
}

}  // namespace cindrel::posix
