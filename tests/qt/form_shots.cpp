// Renders the three dialogs as a user first sees them (empty settings store)
// into PNG files: form_shots FOLDER writes setup.png, about.png and tech.png.
// Offscreen (the pictures under docs/) they are what the widgets paint; on a
// display server, what the server shows in each window, once that is what the
// widgets paint. Either way the windows' contents, without the title bar and
// border that a window manager adds. The first line printed is the desktop's
// palette as the application has it, "palette WINDOW TEXT" (#rrggbb), so that
// a test can tell that a theme took hold.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "core/dialogs/dialogs.h"
#include "modal_steps.h"
#include "platform/qt/qt_platform.h"

namespace {

using cindrel::qt::testing::control;
using cindrel::qt::testing::whenShown;

bool failed = false;

// What the server shows in the window, waiting (10 s at most) until that is
// what the widgets paint.
QImage shown(QWidget& form) {
    if (!QTest::qWaitForWindowExposed(form.windowHandle(), 10000)) return {};
    QImage onScreen;
    for (int i = 0; i < 200; ++i) {
        onScreen = form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        if (onScreen == form.grab().toImage().convertToFormat(QImage::Format_RGB32)) break;
        QTest::qWait(50);
    }
    return onScreen;
}

void save(QWidget& form, const QString& file) {
    // Let the first paint and the focus settle.
    QTest::qWait(50);
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    if (!(offscreen ? form.grab().toImage() : shown(form)).save(file)) {
        std::fprintf(stderr, "form_shots: cannot write %s\n", qPrintable(file));
        failed = true;
    } else {
        std::printf("%s\n", qPrintable(file));
    }
}

void click(QWidget& form, const char* button) { static_cast<QPushButton&>(control(form, button)).click(); }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: form_shots FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QPalette desktop = QApplication::palette();
    std::printf("palette %s %s\n", qPrintable(desktop.color(QPalette::Window).name()),
                qPrintable(desktop.color(QPalette::WindowText).name()));
    QTemporaryDir config;  // an empty store: what a first /c shows
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    QObject steps;
    const auto timedOut = [] { failed = true; };
    whenShown("frmCindrelSetup", [&](QWidget& setup) {
        save(setup, folder.filePath("setup.png"));
        whenShown("frmAbout", [&](QWidget& about) {
            save(about, folder.filePath("about.png"));
            whenShown("frmTech", [&](QWidget& tech) {
                save(tech, folder.filePath("tech.png"));
                click(tech, "cmdOk");
            }, timedOut, &steps);
            click(about, "cmdTech");
            click(about, "cmdAboutOK");
        }, timedOut, &steps);
        click(setup, "cmdAbout");
        click(setup, "cmdCancel");
    }, timedOut, &steps);
    cindrel::qt::testing::closeModalWindowsAfter(20000, &steps, timedOut);

    cindrel::qt::QtPlatform platform("/c");
    cindrel::showSetupDialog(platform);
    return failed ? 1 : 0;
}
