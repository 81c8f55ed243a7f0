#pragma once
// Qt's own connection to the X server: requests sent on it are ordered with
// Qt's, and its events arrive through Qt's native event filters.
#include <xcb/xcb.h>

#include <QGuiApplication>

namespace cindrel::qt {

// Null without a QGuiApplication or on a platform other than X11 (Qt's
// offscreen platform offers the X11 interface too, without a connection).
inline xcb_connection_t* qtConnection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace cindrel::qt
