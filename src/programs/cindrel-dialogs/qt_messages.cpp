#include "qt_messages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLatin1String>
#include <QList>
#include <QMessageLogContext>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cindrel::qt {

namespace {

// Long enough for every socket of a server that is going to close, short
// enough that a warning of a server that stays still comes when it is made.
constexpr int kSettleMs = 200;

struct Held {
    QtMsgType type;
    QByteArray category;  // empty: Qt's default category
    QString message;
};

MessageRoutes routes;
QtMessageHandler qtHandler = nullptr;
QMutex mutex;
QList<Held> held;
bool checkPending = false;

// Qt's word on a session without XDG_RUNTIME_DIR (su, ssh, a cron job): it
// makes a folder of its own and goes on, and nothing of the dialogs needs
// the folder, so there is nothing the user should do about it.
bool unwanted(const QString& message) {
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void giveOut(QtMsgType type, const char* category, const QString& message) {
    if (type != QtFatalMsg && unwanted(message)) return;
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    if (qtHandler) {
        qtHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::abort();
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QMutexLocker lock(&mutex);
    held.append({type, QByteArray(context.category ? context.category : ""), message});
}

bool fromXcbPlugin(const QMessageLogContext& context) {
    return context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0;
}

void whileOpening(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) routes.cannotOpen();
    hold(type, context, message);
}

void release() {
    QList<Held> out;
    {
        const QMutexLocker lock(&mutex);
        out.swap(held);
        checkPending = false;
    }
    if (out.isEmpty()) return;
    if (routes.serverGone && routes.serverGone()) routes.gone();
    for (const Held& h : out) giveOut(h.type, h.category.isEmpty() ? nullptr : h.category.constData(), h.message);
}

// The check, on the application's thread, a moment from now (once at a time).
void releaseSoon() {
    {
        const QMutexLocker lock(&mutex);
        if (checkPending) return;
        checkPending = true;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QTimer::singleShot(kSettleMs, QCoreApplication::instance(), release); },
        Qt::QueuedConnection);
}

void afterOpening(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("The X11 connection broke"))) routes.gone();
    if (fromXcbPlugin(context) && type != QtFatalMsg) {
        hold(type, context, message);
        releaseSoon();
        return;
    }
    giveOut(type, context.category, message);
}

}  // namespace

void routeMessages(const MessageRoutes& r) {
    routes = r;
    qtHandler = qInstallMessageHandler(whileOpening);
}

void openingDone() {
    qInstallMessageHandler(afterOpening);
    QList<Held> opening;
    {
        const QMutexLocker lock(&mutex);
        opening.swap(held);
    }
    for (const Held& h : opening) {
        const QMessageLogContext context(nullptr, 0, nullptr, h.category.isEmpty() ? nullptr : h.category.constData());
        afterOpening(h.type, context, h.message);
    }
}

void releaseHeldMessages() { release(); }

}  // namespace cindrel::qt
