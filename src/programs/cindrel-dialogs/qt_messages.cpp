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

void giveOut(QtMsgType type, const char* category, const QString& message) {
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

}  // namespace

void holdWhileOpening(void (*cannotOpen)()) {
    cannotOpenRoute = cannotOpen;
    qtHandler = qInstallMessageHandler(whileOpening);
}

void openingDone() {
    qInstallMessageHandler(qtHandler);
    QList<Held> opening;
    {
        const QMutexLocker lock(&mutex);
        opening.swap(held);
    }
    for (const Held& h : opening) giveOut(h.type, h.category.isEmpty() ? nullptr : h.category.constData(), h.message);
}

}  // namespace cindrel::qt
