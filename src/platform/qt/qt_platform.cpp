#include "qt_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

#include "qt_forms.h"

namespace cindrel::qt {

QtPlatform::QtPlatform(std::string arguments) : system_(std::move(arguments)) {}

std::unique_ptr<Form> QtPlatform::buildForm(const FormTable& table, FormEvents& events) {
    if (!facesChecked_) {
        facesChecked_ = true;
        // Without a face of the old one's width the texts are clipped or
        // overlap; say once what mends it.
        if (!formFaceInstalled())
            std::fprintf(stderr, "cindrel: no font of the dialogs' width is installed; install fonts-liberation\n");
    }
    return cindrel::qt::loadForm(table, events);
}

Rect QtPlatform::workAreaTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // Qt's coordinates: device-independent pixels of the whole desktop, in
    // which the primary monitor need not start at the origin.
    const QRect area = screen->availableGeometry();
    const int dpiX = formDpi(screen->logicalDotsPerInchX()), dpiY = formDpi(screen->logicalDotsPerInchY());
    return {pixelsToTwips(area.x(), dpiX), pixelsToTwips(area.y(), dpiY), pixelsToTwips(area.width(), dpiX),
            pixelsToTwips(area.height(), dpiY)};
}

}  // namespace cindrel::qt
