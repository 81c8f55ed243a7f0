// The Linux program: cindrel /s runs the saver, /c configures, /a declines a
// password; --root, --window-id or XSCREENSAVER_WINDOW run it as an
// xscreensaver hack; --help and --version answer and end.
//
// Implements:
// - the command line is the program's alone: Qt is handed only the program's
//   name, so none of its options (-display, -platform, -stylesheet) applies,
//   and the display is always DISPLAY's;
// - the answers that need no display (--help, --version, an unknown option,
//   no argument at all) given before any display is opened;
// - one clear line and a non-zero status when there is no X display, instead of Qt's abort
//   (a switch that does nothing, such as /p, needs no display and ends at once);
// - for /s: a Wayland compositor that answers runs it (src/platform/wayland);
//   otherwise a Wayland session without an X desktop is refused, and the X
//   server's own saver is reset before the snapshot;
// - termination signals handled from the first moment state may change;
// - startup() or runHack() on the Qt platform; no event loop of its own: the core yields.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "product.h"
#include "qt_platform.h"
#include "qt_settings.h"
#include "qt_termination.h"
#include "startup/command_line.h"
#include "startup/startup.h"
#include "wayland/wayland.h"
#include "x11_screen_saver.h"
#include "x11_session.h"

namespace {

// Qt aborts when it cannot reach its display; say so plainly instead.
bool displayReachable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    const char* name = std::getenv("DISPLAY");
    // The dialogs on a Wayland session without Xwayland: Qt's Wayland plugin.
    if ((!name || !*name) && cindrel::wayland::available()) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    if (!name || !*name) {
        std::fprintf(stderr, "cindrel: no display: DISPLAY is not set (run it in an X11 session)\n");
        return false;
    }
    if (!cindrel::qt::canOpenDisplay()) {
        std::fprintf(stderr, "cindrel: cannot open display %s\n", name);
        return false;
    }
    // The saver window, the grabs and the screen-saver switch are X11's.
    qputenv("QT_QPA_PLATFORM", "xcb");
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
        case Action::Switch:
        case Action::Hack: break;
    }
    const bool hack = invocation.action == Action::Hack;
    const cindrel::Command command = cindrel::parseCommand(invocation.switchText);
    if (!hack && (command == cindrel::Command::Preview || command == cindrel::Command::None)) {
        // Nothing to show: without a display there is nothing to switch either.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) return 0;
    }
    // A Wayland compositor that answers takes /s, also with DISPLAY set: Xwayland's root shows none of it.
    if (!hack && command == cindrel::Command::Run &&
        (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM").startsWith("wayland")) &&
        cindrel::wayland::available()) {
        cindrel::qt::QtSettingsStore settings;
        return cindrel::wayland::runSaver(invocation.switchText, settings);
    }
    if (!hack && command == cindrel::Command::Run && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        cindrel::qt::waylandWithoutX()) {
        std::fprintf(stderr, "cindrel: this is a Wayland session and %s; %s\n", cindrel::wayland::unavailableReason().c_str(),
                     qEnvironmentVariableIsEmpty("DISPLAY") ? "DISPLAY is not set either"
                                                             : "the X server under it (Xwayland) shows none of the desktop");
        return 1;
    }
    if (!displayReachable()) return 1;
    if (!hack && command == cindrel::Command::Run && QLatin1String(qgetenv("QT_QPA_PLATFORM")) == QLatin1String("xcb"))
        cindrel::qt::resetServerSaver();
    cindrel::qt::installTerminationHandlers();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    cindrel::qt::TerminationWatcher watcher;
    try {
        if (hack) {
            cindrel::qt::QtPlatform platform(invocation.switchText, invocation.window.value_or(0));
            return cindrel::runHack(platform, invocation.overrides);
        }
        cindrel::qt::QtPlatform platform(invocation.switchText);
        return cindrel::startup(platform);
    } catch (const std::exception& e) {
        // Unwinding here runs the platform's destructors, which put back the screen saver.
        std::fprintf(stderr, "cindrel: %s\n", e.what());
        return 1;
    }
}
