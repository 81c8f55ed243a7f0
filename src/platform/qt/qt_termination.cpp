#include "qt_termination.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <atomic>

#include "services/posix/termination.h"

namespace cindrel::qt {

namespace {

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

TerminationWatcher::TerminationWatcher() {
    if (posix::terminationFd() >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(posix::terminationFd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
            posix::drainTermination();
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
    if (event->type() == QEvent::Show && posix::terminationRequested() && watched->isWidgetType()) {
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
