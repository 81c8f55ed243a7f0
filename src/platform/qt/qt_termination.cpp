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

std::atomic<bool> requested{false};
int wakePipe[2] = {-1, -1};

void onSignal(int) {
    requested.store(true);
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
    // Restart interrupted calls: the flag is read at the next yield, not by failing a read.
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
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
