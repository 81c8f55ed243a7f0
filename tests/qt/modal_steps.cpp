/*
 * Polls with Qt timers, because a modal dialog's exec() blocks its caller while its nested event
 * loop still delivers timeouts. Steps are therefore queued before the call that opens the window.
 */
#include "modal_steps.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace cindrel::qt::testing {

namespace {

// The class name is the second chance for windows without an object name; a null widget, meaning
// no modal window is open, never matches.
bool matches(const QWidget* w, const QString& name) {
    return w && w->isVisible() && w->isActiveWindow() &&
           (w->objectName() == name || QString::fromLatin1(w->metaObject()->className()) == name);
}

void closeModalWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal()) {
            // done(0) ends a dialog's exec() with result 0, so the blocked caller resumes.
            if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->done(0);
            else w->close();
        }
}

}  // namespace

void whenShown(const QString& name, std::function<void(QWidget&)> act, std::function<void()> onTimeout,
               QObject* owner, int timeoutMs) {
    auto* timer = new QTimer(owner);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (matches(w, name)) {
            // Stopped before act runs, since act may open another modal loop in which this timer
            // would fire again and repeat the step.
            timer->stop();
            // Without a parent, the timer survives act destroying the owner while this lambda is
            // still running.
            timer->setParent(nullptr);  // no longer waiting
            timer->deleteLater();
            // Tested before the deadline, so a match on a late tick still counts.
            act(*w);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->setParent(nullptr);
            timer->deleteLater();
            std::fprintf(stderr, "no window \"%s\" within %d ms\n", qPrintable(name), timeoutMs);
            closeModalWindows();
            onTimeout();
        }
    });
    timer->start(5);
}

void closeModalWindowsAfter(int ms, QObject* owner, std::function<void()> onTimeout) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, [=] {
        std::fprintf(stderr, "modal windows still open after %d ms\n", ms);
        closeModalWindows();
        onTimeout();
    });
    timer->start(ms);
}

QWidget& control(QWidget& form, const char* name) {
    auto* w = form.findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) {
        std::fprintf(stderr, "%s has no control %s\n", qPrintable(form.objectName()), name);
        std::abort();
    }
    return *w;
}

}  // namespace cindrel::qt::testing
