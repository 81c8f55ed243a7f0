#include "qt_system.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QString>
#include <chrono>

#include "services/posix/termination.h"
#include "qt_text.h"

namespace cindrel::qt {

namespace {

// Offscreen runs (tests of the forms) have no X server to switch.
std::unique_ptr<x11::X11Connection> serverConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto connection = std::make_unique<x11::X11Connection>();
    return connection->ok() ? std::move(connection) : nullptr;
}

}  // namespace

QtSystem::QtSystem(std::string arguments)
    : arguments_(std::move(arguments)),
      connection_(serverConnection()),
      screenSaver_(connection_ ? connection_->get() : nullptr) {}

void QtSystem::showCursor(bool show) {
    const bool hiddenBefore = cursorCount_ < 0;
    cursorCount_ += show ? 1 : -1;
    const bool hiddenNow = cursorCount_ < 0;
    if (hiddenNow && !hiddenBefore) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    if (!hiddenNow && hiddenBefore) QGuiApplication::restoreOverrideCursor();
}

void QtSystem::beep() { QApplication::beep(); }

void QtSystem::messageBox(std::string_view text, int style, std::string_view title) {
    // A box asked for after the program was told to end is closed at once.
    if (posix::terminationRequested()) return;
    const QMessageBox::Icon icon =
        style == kStyleExclamation ? QMessageBox::Warning : QMessageBox::Information;
    // Owned by the open dialog, if any, so it stays over it and the focus
    // goes back to the dialog when it closes.
    QWidget* owner = QApplication::activeModalWidget();
    QMessageBox box(icon, toQString(title), toQString(text), QMessageBox::Ok, owner);
    box.exec();
    // As a form does: without a window manager the keys would go to the root window.
    if (owner) owner->activateWindow();
}

std::uint64_t QtSystem::clockSeed() {
    return std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace cindrel::qt
