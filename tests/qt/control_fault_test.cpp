// On Qt a handler's control fault comes out of the form's modal show as the
// exception it is: the event loop it happened in has ended, nothing aborted,
// and the program goes on to unwind as it would on any other backend.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <memory>

#include "core/dialogs/checked_form.h"
#include "core/dialogs/forms.h"
#include "modal_steps.h"
#include "platform/qt/qt_platform.h"

namespace cindrel::qt {
namespace {

struct AskALabelForItsValue final : FormEvents {
    Form* form = nullptr;
    int clicks = 0;
    void click(std::string_view control) override {
        ++clicks;
        if (control == about::cmdAboutOK) form->value(about::Label1);
    }
};

TEST(QtControlFault, ComesOutOfTheModalShowAndClosesTheDialog) {
    QtPlatform platform("/c");
    AskALabelForItsValue handlers;
    const auto form = platform.loadForm(about::frmAbout, handlers);
    handlers.form = form.get();
    QPointer<QWidget> shown;
    QObject steps;
    testing::whenShown(
        "frmAbout",
        [&](QWidget& dialog) {
            shown = &dialog;
            QTest::mouseClick(&testing::control(dialog, "cmdAboutOK"), Qt::LeftButton);
        },
        [] { ADD_FAILURE() << "timed out"; }, &steps);
    testing::closeModalWindowsAfter(10000, &steps, [] { ADD_FAILURE() << "still open"; });
    EXPECT_THROW(form->showModal(), ControlFault);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(handlers.clicks, 1);
}

}  // namespace
}  // namespace cindrel::qt
