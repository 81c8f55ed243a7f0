// cindrel-dialogs: the settings dialog (/c) and the password message (/a) of
// the Linux program, on Qt 6 Widgets. The program cindrel becomes this one
// (exec) for those two switches, with the same arguments, so a saver run
// never loads Qt; it is installed with the program's private parts.
//
// Implements:
// - the command line as cindrel reads it (the core's parser): Qt is handed
//   only the program's name, so none of its options (-display, -platform,
//   -stylesheet) applies: the display is DISPLAY's, or the compositor's when
//   cindrel has chosen Qt's Wayland plugin (QT_QPA_PLATFORM=wayland, on a
//   Wayland session without DISPLAY; platform/linux/main.cpp);
// - one clear line and a non-zero status when there is no display, instead of Qt's abort;
// - termination signals handled from the first moment state may change; a
//   signal closes the dialogs (TerminationWatcher);
// - startup() on the Qt platform, which dispatches as for every switch.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "hooks/instrumented_platform.h"
#include "platform/posix/termination.h"
#include "platform/x11/x11_connection.h"
#include "qt_platform.h"
#include "qt_termination.h"
#include "startup/command_line.h"
#include "startup/startup.h"

namespace {

// Qt aborts when it cannot reach its display; say so plainly instead.
bool displayReachable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "cindrel: no display: DISPLAY is not set (run it in an X11 session)\n");
        return false;
    }
    if (!cindrel::x11::X11Connection().ok()) {
        std::fprintf(stderr, "cindrel: cannot open display %s\n", name);
        return false;
    }
    // The screen-saver switch is X11's.
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
    const cindrel::Invocation invocation = cindrel::parseInvocation(
        arguments, daemonWindow ? std::optional<std::string_view>(daemonWindow) : std::nullopt);
    const cindrel::Command command = cindrel::parseCommand(invocation.switchText);
    if (invocation.action != cindrel::Invocation::Action::Switch ||
        (command != cindrel::Command::Configure && command != cindrel::Command::Password)) {
        std::fputs("cindrel-dialogs: shows the dialogs of cindrel /c and cindrel /a; run cindrel\n", stderr);
        return 2;
    }
    if (!displayReachable()) return 1;
    cindrel::posix::installTerminationHandlers();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    cindrel::qt::TerminationWatcher watcher;
    try {
        cindrel::qt::QtPlatform platform(invocation.switchText);
        cindrel::InstrumentedPlatform program(platform);
        return cindrel::startup(program.get());
    } catch (const std::exception& e) {
        // Unwinding here runs the platform's destructors, which put back the screen saver.
        std::fprintf(stderr, "cindrel: %s\n", e.what());
        return 1;
    }
}
