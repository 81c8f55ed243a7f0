// The Linux program: cindrel /s runs the saver, /c configures, /a declines a
// password; --root, --window-id or XSCREENSAVER_WINDOW run it as an
// xscreensaver hack; --help and --version answer and end.
//
// This is where the Linux program is put together: which backend shows what.
// - the answers that need no display (--help, --version, an unknown option,
//   no argument at all), given before any display is opened, and
//   --add-to-xscreensaver, which edits a file and ends;
// - /c and /a: the dialogs program (Qt), which this process becomes (exec);
// - /s and hack mode: the X11 backend on xcb alone, no toolkit loaded; a
//   Wayland session without an X desktop is refused; the X server's own saver
//   is reset before the snapshot;
// - one clear line and a non-zero status when there is no X display (a switch
//   that does nothing, such as /p, needs no display and ends at once);
// - termination signals handled from the first moment state may change;
// - startup() or runHack() on the platform, with what a test or benchmark build
//   puts around it (hooks/instrumented_platform.h); no event loop of its own:
//   the core yields.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "hooks/instrumented_platform.h"
#include "platform/posix/dialogs_program.h"
#include "platform/posix/termination.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_session.h"
#include "platform/xscreensaver/add_to_xscreensaver.h"
#include "product.h"
#include "startup/command_line.h"
#include "startup/startup.h"

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The X display the run covers; says plainly why there is none.
bool displayOpen(const cindrel::x11::X11Connection& connection) {
    if (!set("DISPLAY")) {
        std::fprintf(stderr, "cindrel: no display: DISPLAY is not set (run it in an X11 session)\n");
        return false;
    }
    if (!connection.ok()) {
        std::fprintf(stderr, "cindrel: cannot open display %s\n", std::getenv("DISPLAY"));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
    const cindrel::Invocation invocation = cindrel::parseInvocation(
        arguments, daemonWindow ? std::optional<std::string_view>(daemonWindow) : std::nullopt);
    using Action = cindrel::Invocation::Action;
    switch (invocation.action) {
        case Action::Help: std::fputs(cindrel::usageText().c_str(), stdout); return 0;
        case Action::Version:
            std::printf("cindrel %.*s\n", int(cindrel::kProductVersion.size()), cindrel::kProductVersion.data());
            return 0;
        case Action::NoArgument: std::fputs(cindrel::usageText().c_str(), stderr); return 0;
        case Action::Error: std::fprintf(stderr, "cindrel: %s\n", invocation.error.c_str()); return 2;
        case Action::AddToXscreensaver: return cindrel::xscreensaver::addToXscreensaver();
        case Action::Switch:
        case Action::Hack: break;
    }
    const bool hack = invocation.action == Action::Hack;
    const cindrel::Command command = cindrel::parseCommand(invocation.switchText);
    if (!hack && (command == cindrel::Command::Configure || command == cindrel::Command::Password))
        return cindrel::posix::execDialogs(argv);
    // Nothing to show: without a display there is nothing to switch either.
    if (!hack && (command == cindrel::Command::Preview || command == cindrel::Command::None) && !set("DISPLAY"))
        return 0;
    if (!hack && command == cindrel::Command::Run && cindrel::x11::waylandWithoutX()) {
        std::fprintf(stderr, "cindrel: this is a Wayland session: the saver can cover only an X11 desktop\n");
        return 1;
    }
    const cindrel::x11::X11Connection connection;
    if (!displayOpen(connection)) return 1;
    if (!hack && command == cindrel::Command::Run && !cindrel::x11::screenDrawable(connection)) return 1;
    if (!hack && command == cindrel::Command::Run) cindrel::x11::resetServerSaver(connection.get(), connection.root());
    cindrel::posix::installTerminationHandlers();
    try {
        if (hack) {
            cindrel::x11::X11Platform platform(invocation.switchText, connection, invocation.window.value_or(0));
            cindrel::InstrumentedPlatform program(platform);
            return cindrel::x11::endStatus(connection, cindrel::runHack(program.get(), invocation.overrides));
        }
        cindrel::x11::X11Platform platform(invocation.switchText, connection);
        cindrel::InstrumentedPlatform program(platform);
        return cindrel::x11::endStatus(connection, cindrel::startup(program.get()));
    } catch (const std::exception& e) {
        // Unwinding here runs the platform's destructors, which put back the screen saver.
        std::fprintf(stderr, "cindrel: %s\n", e.what());
        return 1;
    }
}
