// The Linux program: cindrel /s runs the saver, /c configures, /a declines a
// password; anything else ends at once.
//
// Implements:
// - the command line is the program's alone: Qt is handed only the program's
//   name, so none of its options (-display, -platform, -stylesheet) applies,
//   and the display is always DISPLAY's;
// - one clear line and a non-zero status when there is no X display, instead of Qt's abort
//   (a switch that does nothing, such as /p, needs no display and ends at once);
// - termination signals handled from the first moment state may change;
// - startup() on the Qt platform; no event loop of its own: the core yields.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "qt_platform.h"
#include "qt_termination.h"
#include "startup/startup.h"
#include "x11_screen_saver.h"

namespace {

std::string joinArguments(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

// Qt aborts when it cannot reach its display; say so plainly instead.
bool displayReachable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    const char* name = std::getenv("DISPLAY");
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
    const std::string arguments = joinArguments(argc, argv);
    const cindrel::Command command = cindrel::parseCommand(arguments);
    if (command == cindrel::Command::Preview || command == cindrel::Command::None) {
        // Nothing to show: without a display there is nothing to switch either.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) return 0;
    }
    if (!displayReachable()) return 1;
    cindrel::qt::installTerminationHandlers();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    cindrel::qt::TerminationWatcher watcher;
    cindrel::qt::QtPlatform platform(arguments);
    try {
        return cindrel::startup(platform);
    } catch (const std::exception& e) {
        // Unwinding here runs the platform's destructors, which put back the screen saver.
        std::fprintf(stderr, "cindrel: %s\n", e.what());
        return 1;
    }
}
