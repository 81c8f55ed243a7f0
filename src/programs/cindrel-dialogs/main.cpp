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
//   Wayland session without DISPLAY; programs/cindrel/main.cpp);
// - one clear line and a non-zero status when there is no display, instead of
//   Qt's abort, also when the X server goes while Qt connects, and one line and
//   status 1 when it goes while the dialogs show, with nothing of Qt's about
//   it (held while Qt opens, qt_messages.h; afterwards the dialogs run in a
//   child process and this one judges from a connection of its own,
//   server_judge.h); the same whatever QT_QPA_PLATFORM names, xcb or nothing;
// - SIGPIPE ignored from the start; termination signals handled from the first
//   moment state may change; a signal closes the dialogs (TerminationWatcher);
// - startup() on the Qt platform, which dispatches as for every switch.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "hooks/instrumented_platform.h"
#include "services/posix/reported.h"
#include "services/posix/termination.h"
#include "platform/x11/x11_connection.h"
#include "qt_messages.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_termination.h"
#include "server_judge.h"
#include "core/startup/command_line.h"
#include "core/startup/quoted_argument.h"
#include "core/startup/startup.h"

namespace {

// Qt aborts when it cannot reach its display; say so plainly instead. Where
// Qt is to use X (QT_QPA_PLATFORM unset, or xcb as the user may have it), the
// connection opened to tell stays open for serverHasGone.
bool displayReachable(std::optional<cindrel::x11::X11Connection>& connection) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb") return true;
    connection.emplace();
    if (!cindrel::x11::displayOpen(*connection)) return false;
    // The screen-saver switch is X11's.
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

// While Qt opens its display: the server can go between the check above and
// Qt's own connection, and Qt's answer to that is a fatal message and an
// abort. Said as one line of ours and status 1 instead (qt_messages.h holds
// back what Qt says on the way).
[[noreturn]] void cannotOpen() {
    // The X display, or the compositor where Qt's Wayland plugin was chosen.
    const char* name = std::getenv(qgetenv("QT_QPA_PLATFORM") == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY");
    std::fprintf(stderr, "cindrel: cannot open display %s\n", name ? cindrel::quotedArgument(name).c_str() : "(none)");
    std::fflush(stderr);
    std::_Exit(1);
}

// The connection that told the display is there, kept for the judge.
std::optional<cindrel::x11::X11Connection> server;

}  // namespace

int main(int argc, char** argv) {
    cindrel::posix::ignoreBrokenPipes();
    const cindrel::Invocation invocation = cindrel::processInvocation(argc, argv);
    if (!cindrel::showsDialogs(invocation)) {
        std::fputs("cindrel-dialogs: shows the dialogs of cindrel /c and cindrel /a; run cindrel\n", stderr);
        return 2;
    }
    if (!displayReachable(server)) return 1;
    if (server)
        cindrel::dialogs::judgeServerLoss(xcb_get_file_descriptor(server->get()),
                                          "cindrel: " + cindrel::x11::connectionLostText() + "\n");
    cindrel::posix::installTerminationHandlers();
    int qtArgc = 1;
    cindrel::qt::holdWhileOpening(cannotOpen);
    QApplication application(qtArgc, argv);
    cindrel::qt::openingDone();
    cindrel::qt::TerminationWatcher watcher;
    const int status = cindrel::posix::reported([&] {
        cindrel::qt::QtPlatform platform(invocation.switchText);
        cindrel::InstrumentedPlatform program(platform);
        return cindrel::startup(program.get());
    });
    return status;
}
