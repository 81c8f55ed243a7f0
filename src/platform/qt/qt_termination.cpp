#include "qt_termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <atomic>

namespace cindrel::qt {

namespace {

// Long enough for the orderly way out (a run's last step, a dialog closing, a
// save finishing), short enough to count as prompt.
constexpr unsigned kGraceSeconds = 2;

std::atomic<bool> requested{false};
volatile sig_atomic_t forcedStatus = 1;
int wakePipe[2] = {-1, -1};

// The orderly way out did not finish in time: something blocks (a read that
// never returns, an X server that stopped answering). Ending here is sound
// because what the program borrowed from the X server is held per client
// (the screen-saver suspension, the grabs, the blank cursor on its own
// window), and the server gives it back when the connection closes.
void onGraceOver(int) { _exit(forcedStatus); }

void onSignal(int sig) {
    // A second signal means the user will not wait.
    if (requested.exchange(true)) _exit(128 + sig);
    forcedStatus = 128 + sig;
    alarm(kGraceSeconds);
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost.
        [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
    }
}

bool isModalWindow(const QWidget* w) {
    return w->isWindow() && w->isVisible() && (w->isModal() || qobject_cast<const QDialog*>(w));
}

void closeWindow(QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

}  // namespace

void installTerminationHandlers() {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls restart, so no code on the orderly way out meets an
    // unexpected EINTR; one that blocks for good is cut short by the grace timer.
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
    action.sa_handler = onGraceOver;
    sigaction(SIGALRM, &action, nullptr);
}

bool terminationRequested() { return requested.load(); }

TerminationWatcher::TerminationWatcher() {
    if (wakePipe[0] >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(wakePipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
            char buffer[64];
            while (read(wakePipe[0], buffer, sizeof buffer) > 0) {}
            // From now on every modal window is closed as soon as it shows.
            qApp->installEventFilter(this);
            closeModalWindows();
        });
    }
}

TerminationWatcher::~TerminationWatcher() {
    if (qApp) qApp->removeEventFilter(this);
}

bool TerminationWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && terminationRequested() && watched->isWidgetType()) {
        QPointer<QWidget> w = static_cast<QWidget*>(watched);
        // Close it once its modal loop has started, so the loop ends.
        if (isModalWindow(w))
            QTimer::singleShot(0, w, [w] {
                if (w && w->isVisible()) closeWindow(w);
            });
    }
    return false;
}

void TerminationWatcher::closeModalWindows() {
    // Each closed window ends its own modal loop; the order does not matter.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isModalWindow(w)) closeWindow(w);
}

}  // namespace cindrel::qt
