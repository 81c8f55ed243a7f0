// cindrel --idle: the watcher, put together for the session it finds.
//
// - a Wayland compositor at WAYLAND_DISPLAY: its idle notifications
//   (wayland_idle_source.h), or on GNOME mutter's idle monitor on the session
//   bus (mutter_idle_source.h); one watcher per session by a lock file;
// - otherwise the X server at DISPLAY: its IDLETIME counter
//   (x11_idle_source.h), one watcher per display by the selection
//   CINDREL_IDLE; refused with one line where xscreensaver's daemon runs,
//   which owns idleness there;
// - the desktop's own blanking, where it can be read, in one line at the start;
// - what asks the screen to stay on: org.freedesktop.ScreenSaver owned where
//   no one else does, GNOME's session inhibitors read (session_inhibitions.h);
// - on GNOME and KDE on Wayland, the portal grant the saver's picture needs, asked for
//   while the user is present;
// - then the loop (services/posix/idle_watcher.h) until a signal or the
//   display's loss.
#include "programs/cindrel/idle_main.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/wayland/mutter_idle_source.h"
#include "platform/wayland/portal_token.h"
#include "platform/wayland/session_inhibitions.h"
#include "platform/wayland/wayland_idle_source.h"
#include "platform/wayland/wayland_platform.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_idle_source.h"
#include "platform/x11/x11_saver_claim.h"
#include "services/posix/dialogs_program.h"
#include "services/posix/idle_watcher.h"
#include "services/posix/session_lock.h"
#include "services/posix/termination.h"

extern char** environ;

namespace cindrel {

namespace {

int alreadyWatched() {
    std::fprintf(stderr, "cindrel: a watcher (cindrel --idle) already runs in this session\n");
    return 1;
}

std::string minutesText(int minutes) { return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes"); }

bool onDesktop(const char* name) {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    return desktops && std::strstr(desktops, name);
}

// The line at the start: the timeout, and the desktop's own blanking beside it.
void sayStart(int minutes, const std::string& blanking) {
    std::fprintf(stderr, "cindrel: the saver starts after %s without input%s%s\n", minutesText(minutes).c_str(),
                 blanking.empty() ? "" : "; ", blanking.c_str());
}

// The desktop's own blanking where the watcher cannot ask a server: GNOME's
// idle-delay, through gsettings when it is there.
std::string gnomeBlanking() {
    if (!onDesktop("GNOME")) return {};
    FILE* out = popen("gsettings get org.gnome.desktop.session idle-delay 2>/dev/null", "r");
    if (!out) return {};
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    pclose(out);
    // "uint32 300"
    const char* number = std::strrchr(line, ' ');
    const long seconds = read && number ? std::strtol(number + 1, nullptr, 10) : 0;
    if (seconds <= 0) return {};
    return "GNOME blanks the screen after " + std::to_string(seconds) +
           " s (gsettings set org.gnome.desktop.session idle-delay 0 turns that off)";
}

// KDE's own: the screen energy saving of its AC profile (powerdevil's
// powermanagementprofilesrc: [AC][DPMSControl] idleTime, in seconds), where
// the user has set it.
std::string kdeBlanking() {
    if (!onDesktop("KDE")) return {};
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string folder = config && *config == '/' ? config : std::string(home ? home : "") + "/.config";
    FILE* file = std::fopen((folder + "/powermanagementprofilesrc").c_str(), "r");
    if (!file) return {};
    long seconds = 0;
    bool inGroup = false;
    for (char line[256]; std::fgets(line, sizeof line, file);) {
        if (line[0] == '[') inGroup = std::strncmp(line, "[AC][DPMSControl]", 17) == 0;
        else if (inGroup && std::strncmp(line, "idleTime=", 9) == 0) seconds = std::strtol(line + 9, nullptr, 10);
    }
    std::fclose(file);
    if (seconds <= 0) return {};
    return "KDE turns the screen off after " + std::to_string(seconds) +
           " s (System Settings, Power Management, Screen Energy Saving)";
}

// The screen cast grant the saver's picture needs on GNOME and KDE, kept by
// `cindrel --grant` (portal_token.h); asked for now, while the user is here
// to answer, when none is kept. A child of its own, so what it loads
// (PipeWire, the portal's answers) is not the watcher's.
void keepPortalGrant() {
    if (!onDesktop("GNOME") && !onDesktop("KDE")) return;
    if (!wayland::readRestoreToken().empty()) return;
    const std::string self = posix::thisProgram();
    char name[] = "cindrel";
    char grant[] = "--grant";
    char* arguments[] = {name, grant, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, arguments, environ) != 0) return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

int watchWayland(IdleSource& source, int minutes) {
    posix::SessionLock lock(wayland::sessionLockName(wayland::kWatcherLock));
    if (!lock.take()) return alreadyWatched();
    const std::string gnome = gnomeBlanking();
    sayStart(minutes, gnome.empty() ? kdeBlanking() : gnome);
    keepPortalGrant();
    const auto inhibitions = wayland::openSessionInhibitions();
    return posix::watchIdle(source, posix::idleTimeout(minutes), inhibitions.get());
}

int watchX11(int minutes) {
    const x11::X11Connection connection;
    if (!x11::displayOpen(connection)) return 1;
    if (x11::xscreensaverDaemonRuns(connection.get(), connection.root())) {
        std::fprintf(stderr,
                     "cindrel: xscreensaver's daemon runs on this display and starts savers itself; "
                     "pick Cindrel in its settings instead (cindrel --add-to-xscreensaver)\n");
        return 1;
    }
    x11::X11SaverClaim claim(connection.get(), connection.root(), x11::X11SaverClaim::kWatcher);
    if (!claim.take()) return alreadyWatched();
    const auto source = x11::X11IdleSource::open(connection);
    if (!source) return 1;
    std::string blanking = x11::serverBlanking(connection.get());
    if (blanking.empty()) blanking = gnomeBlanking();
    if (blanking.empty()) blanking = kdeBlanking();
    sayStart(minutes, blanking);
    const auto inhibitions = wayland::openSessionInhibitions();
    return posix::watchIdle(*source, posix::idleTimeout(minutes), inhibitions.get());
}

}  // namespace

int runIdleWatcher(int minutes) {
    posix::installTerminationHandlers();
    bool answered = false;
    if (const auto source = wayland::openIdleSource(answered)) return watchWayland(*source, minutes);
    if (answered) {
        // GNOME: no idle protocol, its idle monitor on the session bus instead.
        if (const auto mutter = wayland::openMutterIdleSource()) return watchWayland(*mutter, minutes);
        std::fprintf(stderr,
                     "cindrel: this Wayland compositor offers no idle notifications "
                     "(ext_idle_notifier_v1, org_kde_kwin_idle, or GNOME's idle monitor on the session bus)\n");
        return 1;
    }
    return watchX11(minutes);
}

}  // namespace cindrel
