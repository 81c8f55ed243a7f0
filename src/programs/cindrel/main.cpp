// The Linux program: cindrel /s runs the saver, /c configures, /a declines a
// password; --root, --window-id or XSCREENSAVER_WINDOW run it as an
// xscreensaver hack; --help and --version answer and end.
//
// This is where the Linux program is put together: which backend shows what.
// - the answers that need no display (--help, --version, an unknown option,
//   no argument at all), given before any display is opened, and
//   --add-to-xscreensaver, which edits a file and ends; --grant, which asks
//   the desktop portal for the screen cast /s takes its picture with and ends;
// - --idle: the watcher for the session (idle_main.cpp), which runs this
//   program's /s as its child;
// - /c and /a: the dialogs program (Qt), which this process becomes (exec);
//   on a Wayland session without DISPLAY, through Qt's Wayland plugin;
// - /s: the Wayland backend on libwayland-client alone whenever WAYLAND_DISPLAY
//   names a compositor that answers, DISPLAY set or not (Xwayland's root holds
//   none of the Wayland desktop); otherwise the X11 backend on xcb alone, which
//   refuses with one line a Wayland session without DISPLAY and an X server
//   that is Xwayland, and resets the X server's own saver before the snapshot;
// - hack mode: the X11 backend, as xscreensaver is an X11 program; no toolkit
//   is loaded by any run;
// - one clear line and a non-zero status when there is no X display (a switch
//   that does nothing, such as /p, needs no display and ends at once);
// - SIGPIPE ignored from the start, so a closed standard error or output only
//   loses what is written there; termination signals handled from the first
//   moment state may change;
// - startup() or runHack() on the platform, with what a test or benchmark build
//   puts around it (hooks/instrumented_platform.h); no event loop of its own:
//   the core yields.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "hooks/instrumented_platform.h"
#include "programs/cindrel/idle_main.h"
#include "services/posix/dialogs_program.h"
#include "services/posix/reported.h"
#include "services/posix/termination.h"
#include "platform/wayland/wayland.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_session.h"
#include "services/xscreensaver/add_to_xscreensaver.h"
#include "product.h"
#include "core/startup/command_line.h"
#include "core/startup/startup.h"

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A Wayland session that the X11 run cannot cover: one line, status 1.
int refuseWayland(const char* why) {
    std::fprintf(stderr, "cindrel: this is a Wayland session and %s; %s\n", cindrel::wayland::unavailableReason().c_str(),
                 why);
    return 1;
}

// /s on the compositor: the layer-shell or the portal path, or one line naming what is missing.
int runOnWayland(cindrel::wayland::Compositor& compositor, const cindrel::Invocation& invocation) {
    if (const std::string missing = compositor.missing(); !missing.empty()) {
        std::fprintf(stderr, "cindrel: nothing here can cover the Wayland desktop: missing %s\n", missing.c_str());
        return 1;
    }
    cindrel::posix::installTerminationHandlers();
    return cindrel::posix::reported([&] {
        const std::unique_ptr<cindrel::Platform> platform = compositor.saverPlatform(invocation.switchText);
        cindrel::InstrumentedPlatform program(*platform);
        return compositor.endStatus(cindrel::startup(program.get()));
    });
}

}  // namespace

int main(int argc, char** argv) {
    cindrel::posix::ignoreBrokenPipes();
    const cindrel::Invocation invocation = cindrel::processInvocation(argc, argv);
    using Action = cindrel::Invocation::Action;
    switch (invocation.action) {
        case Action::Help: std::fputs(cindrel::usageText().c_str(), stdout); return 0;
        case Action::Version:
            std::printf("cindrel %.*s\n", int(cindrel::kProductVersion.size()), cindrel::kProductVersion.data());
            return 0;
        case Action::NoArgument: std::fputs(cindrel::usageText().c_str(), stderr); return 0;
        case Action::Error: std::fprintf(stderr, "cindrel: %s\n", invocation.error.c_str()); return 2;
        case Action::AddToXscreensaver: return cindrel::xscreensaver::addToXscreensaver();
        case Action::RemoveFromXscreensaver: return cindrel::xscreensaver::removeFromXscreensaver();
        case Action::Grant: return cindrel::wayland::grantDesktopPicture();
        case Action::Idle: return cindrel::runIdleWatcher(invocation.idleMinutes);
        case Action::Switch:
        case Action::Hack: break;
    }
    if (cindrel::showsDialogs(invocation)) {
        // The dialogs on a Wayland session without Xwayland: Qt's Wayland plugin.
        if (!set("DISPLAY") && !set("QT_QPA_PLATFORM") && cindrel::wayland::Compositor::open())
            setenv("QT_QPA_PLATFORM", "wayland", 1);
        return cindrel::posix::execDialogs(argv);
    }
    const bool hack = invocation.action == Action::Hack;
    const cindrel::Command command = cindrel::parseCommand(invocation.switchText);
    // Nothing to show: without a display there is nothing to switch either.
    if (!hack && (command == cindrel::Command::Preview || command == cindrel::Command::None) && !set("DISPLAY"))
        return 0;
    const bool saver = !hack && command == cindrel::Command::Run;
    if (saver) {
        if (const auto compositor = cindrel::wayland::Compositor::open()) return runOnWayland(*compositor, invocation);
        if (cindrel::x11::waylandSession() && !set("DISPLAY")) return refuseWayland("DISPLAY is not set either");
    }
    const cindrel::x11::X11Connection connection;
    if (!cindrel::x11::displayOpen(connection)) return 1;
    if (hack) {
        cindrel::posix::installTerminationHandlers();
        return cindrel::posix::reported([&] {
            cindrel::x11::X11Platform platform(invocation.switchText, connection, invocation.window.value_or(0));
            cindrel::InstrumentedPlatform program(platform);
            return cindrel::x11::endStatus(connection, cindrel::runHack(program.get(), invocation.overrides));
        });
    }
    return cindrel::posix::reported([&] {
        // Made before the start's questions are answered: its own (the server
        // saver's version, the claim's atom) are then answered in the same round
        // trips, and nothing it asks changes the display.
        cindrel::x11::X11Platform platform(invocation.switchText, connection);
        if (saver) {
            const cindrel::x11::SaverScreen screen = cindrel::x11::askSaverScreen(connection);
            if (screen.xwayland) return refuseWayland("the X server under it (Xwayland) shows none of the desktop");
            if (!cindrel::x11::screenDrawable(connection, screen.rootFormat)) return 1;
            if (screen.serverSaverShowing) cindrel::x11::resetServerSaver(connection.get());
        }
        cindrel::posix::installTerminationHandlers();
        cindrel::InstrumentedPlatform program(platform);
        return cindrel::x11::endStatus(connection, cindrel::startup(program.get()));
    });
}
