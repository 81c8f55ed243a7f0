#include "qt_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "qt_forms.h"
#include "qt_saver_window.h"
#include "x11_hack_window.h"

namespace cindrel::qt {

namespace {

int toTwips(int pixels, qreal dpi) {
    return int(std::lround(pixels * qreal(kTwipsPerInch) / (dpi > 0 ? dpi : 96)));
}

}  // namespace

QtPlatform::QtPlatform(std::string arguments)
    : system_(std::move(arguments)), saverClaim_(QGuiApplication::platformName() == QLatin1String("xcb")) {}

QtPlatform::QtPlatform(std::string arguments, std::uint32_t hackWindow)
    : system_(std::move(arguments)), saverClaim_(false), hackWindow_(hackWindow) {}

std::unique_ptr<SaverWindow> QtPlatform::createSaverWindow(SaverInput& input) {
    if (hackWindow_) return createHackWindow(input, *hackWindow_);
    if (!saverClaim_.take()) return nullptr;
    return cindrel::qt::createSaverWindow(input);
}

std::unique_ptr<Form> QtPlatform::buildForm(const FormTable& table, FormEvents& events) {
    return cindrel::qt::loadForm(table, events);
}

int QtPlatform::screenWidthTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toTwips(screen->geometry().width(), screen->logicalDotsPerInchX()) : 0;
}

int QtPlatform::screenHeightTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toTwips(screen->geometry().height(), screen->logicalDotsPerInchY()) : 0;
}

}  // namespace cindrel::qt
