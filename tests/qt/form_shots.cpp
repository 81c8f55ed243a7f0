// Renders the three dialogs as a user first sees them (empty settings store)
// into PNG files: form_shots FOLDER writes setup.png, about.png and tech.png.
// Run offscreen; the pictures are the windows' contents, without the title bar
// and border that the window manager adds.
#include <QApplication>
#include <QDir>
#include <QPushButton>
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

void save(QWidget& form, const QString& file) {
    // Let the first paint and the focus settle.
    QTest::qWait(50);
    if (!form.grab().save(file)) {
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
