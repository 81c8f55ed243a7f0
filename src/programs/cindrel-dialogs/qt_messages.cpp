#include "qt_messages.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace cindrel::qt {

namespace {

struct Held {
    QtMsgType type;
    QByteArray category;  // empty: Qt's default category
    QString message;
};

void (*cannotOpenRoute)() = nullptr;
QtMessageHandler qtHandler = nullptr;
QMutex mutex;
QList<Held> held;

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

void whileOpening(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) cannotOpenRoute();
    const QMutexLocker lock(&mutex);
    held.append({type, QByteArray(context.category ? context.category : ""), message});
}

// Once open: every message to Qt's own handler, but the unwanted one.
void afterOpening(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg && unwanted(message)) return;
    qtHandler(type, context, message);
}

}  // namespace

void holdWhileOpening(void (*cannotOpen)()) {
    cannotOpenRoute = cannotOpen;
    qtHandler = qInstallMessageHandler(whileOpening);
}

void openingDone() {
    if (qtHandler) qInstallMessageHandler(afterOpening);
    else qInstallMessageHandler(nullptr);
    QList<Held> opening;
    {
        const QMutexLocker lock(&mutex);
        opening.swap(held);
    }
    for (const Held& h : opening) giveOut(h.type, h.category.isEmpty() ? nullptr : h.category.constData(), h.message);
}

}  // namespace cindrel::qt
