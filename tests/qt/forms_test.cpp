// The dialogs on Qt Widgets (offscreen): the widgets built from the control
// tables, driven with real key events through QTest, and the INI files the
// settings store leaves behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/dialogs/dialogs.h"
#include "core/dialogs/forms.h"
#include "modal_steps.h"
#include "platform/qt/qt_forms.h"
#include "platform/qt/qt_platform.h"

QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(", ").toStdString() << '}'; }
QT_END_NAMESPACE

namespace cindrel::qt {
namespace {

using testing::control;

struct Recorder final : FormEvents {
    std::vector<std::string> log;
    void click(std::string_view c) override { log.push_back("click " + std::string(c)); }
    void change(std::string_view c) override { log.push_back("change " + std::string(c)); }
    void keyPress(std::string_view c, int code) override {
        log.push_back("key " + std::string(c) + " " + std::to_string(code));
    }
    void gotFocus(std::string_view c) override { log.push_back("focus " + std::string(c)); }
};

const FormTable* const kForms[] = {&setup::frmCindrelSetup, &about::frmAbout, &tech::frmTech};

QDialog* dialogOf(const FormTable& table) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QString::fromUtf8(table.name.data(), qsizetype(table.name.size())))
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// Keys go where a user's would: to the focused control of the form, once it is active again.
QWidget* target(QWidget& form) {
    // Offscreen there is no window manager to give the focus back when a
    // window over the form closes; do what it would.
    if (!form.isActiveWindow()) form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form, 2000);
    QWidget* w = form.focusWidget();
    return w ? w : &form;
}
void press(QWidget& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target(form), Qt::Key(key), modifiers);
}
void type(QWidget& form, const QString& keys) { QTest::keyClicks(target(form), keys); }
QString focused() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString("(none)");
}

int px(int twips, qreal dpi) { return qRound(twips * dpi / 1440.0); }

TEST(QtForms, EveryControlSitsOnItsTwipsRectangleAtTheScreensResolution) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dx = screen->logicalDotsPerInchX(), dy = screen->logicalDotsPerInchY();
    for (const FormTable* table : kForms) {
        SCOPED_TRACE(std::string(table->name));
        Recorder events;
        const auto form = loadForm(*table, events);
        QDialog* dialog = dialogOf(*table);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->size(), QSize(px(table->width, dx), px(table->height, dy)));
        EXPECT_EQ(dialog->minimumSize() == dialog->maximumSize(), table->border == FormBorder::FixedSingle);
        EXPECT_EQ(dialog->windowTitle().toStdString(), table->caption);
        EXPECT_EQ(bool(dialog->windowFlags() & Qt::WindowCloseButtonHint), table->controlBox);
        EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        for (const ControlEntry& c : table->controls) {
            SCOPED_TRACE(std::string(c.name));
            QWidget& w = control(*dialog, c.name.data());
            // Relative to its container: the frame it sits in, or the form.
            EXPECT_EQ(w.parentWidget()->objectName().toStdString(), c.container.empty() ? table->name : c.container);
            EXPECT_EQ(w.geometry(), QRect(px(c.left, dx), px(c.top, dy), px(c.width, dx), px(c.height, dy)));
            EXPECT_EQ(w.focusPolicy(), c.tabIndex >= 0 ? Qt::StrongFocus : Qt::NoFocus);
        }
        EXPECT_TRUE(events.log.empty()) << "events while building";
    }
}

TEST(QtForms, ColoursFontsAndRolesComeFromTheTable) {
    Recorder events;
    const auto form = loadForm(setup::frmCindrelSetup, events);
    QDialog* dialog = dialogOf(setup::frmCindrelSetup);
    auto& title = static_cast<QLabel&>(control(*dialog, "lblIntro1"));
    EXPECT_EQ(title.palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(title.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(title.autoFillBackground());
    EXPECT_TRUE(title.alignment() & Qt::AlignHCenter);
    EXPECT_GT(title.frameWidth(), 0);
    const QFontInfo big(title.font());
    EXPECT_TRUE(big.bold());
    EXPECT_DOUBLE_EQ(title.font().pointSizeF(), 13.5);
    EXPECT_EQ(QFontInfo(dialog->font()).styleHint(), QFont::SansSerif) << "MS Sans Serif falls back to a sans-serif";
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(static_cast<QPushButton&>(control(*dialog, "cmdOk")).isDefault());
    EXPECT_FALSE(static_cast<QPushButton&>(control(*dialog, "cmdCancel")).isDefault());
    EXPECT_EQ(static_cast<QLineEdit&>(control(*dialog, "txtSpeed")).alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_TRUE(static_cast<QCheckBox&>(control(*dialog, "chkSensy")).isChecked());

    Recorder aboutEvents;
    const auto about = loadForm(about::frmAbout, aboutEvents);
    QDialog* aboutDialog = dialogOf(about::frmAbout);
    EXPECT_EQ(control(*aboutDialog, "Label3").palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(control(*aboutDialog, "Label5").palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(control(*aboutDialog, "Label6").palette().color(QPalette::Window), QColor(255, 255, 0));
    for (const char* button : {"cmdTech", "cmdAboutOK"})
        EXPECT_FALSE(static_cast<QPushButton&>(control(*aboutDialog, button)).isDefault());
}

// The layout is in fixed twips, so the texts must fit in the font the forms
// resolve to (a face of MS Sans Serif's width; scripts/install-deps brings one).
TEST(QtForms, EveryTextFitsItsControl) {
    for (const FormTable* table : kForms) {
        Recorder events;
        const auto form = loadForm(*table, events);
        QDialog* dialog = dialogOf(*table);
        for (const ControlEntry& c : table->controls) {
            QWidget& w = control(*dialog, c.name.data());
            const QString family = QFontInfo(w.font()).family();
            SCOPED_TRACE(std::string(c.name) + " in " + family.toStdString());
            if (auto* label = qobject_cast<QLabel*>(&w)) {
                const QRect room = label->contentsRect();
                const QRect need =
                    label->fontMetrics().boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->text());
                EXPECT_LE(need.height(), room.height());
                EXPECT_LE(need.width(), room.width());
            } else if (auto* button = qobject_cast<QPushButton*>(&w)) {
                const QString text = button->text().remove('&');
                EXPECT_LE(button->fontMetrics().horizontalAdvance(text) + 8, button->width());
            }
        }
    }
}

// Setting a value runs click only when it changes; setting a text always runs change.
TEST(QtForms, SettersRunTheirEventsAsTheInterfaceSays) {
    Recorder events;
    const auto form = loadForm(setup::frmCindrelSetup, events);
    form->setValue("chkSensy", 1);  // already ticked
    form->setValue("chkSensy", 0);
    form->setValue("chkSensy", 2);
    EXPECT_EQ(form->value("chkSensy"), 2);
    form->setText("txtSpeed", "1");  // the same text
    form->setText("txtSpeed", "5x");
    EXPECT_EQ(form->text("txtSpeed"), "5x");
    form->setSelection("txtSpeed", 0, 99);
    EXPECT_EQ(static_cast<QLineEdit&>(control(*dialogOf(setup::frmCindrelSetup), "txtSpeed")).selectedText(), "5x");
    EXPECT_EQ(events.log, (std::vector<std::string>{"click chkSensy", "click chkSensy", "change txtSpeed",
                                                    "change txtSpeed"}));
}

// What a user does on a shown form reaches its handlers as the interface says.
TEST(QtForms, FocusKeysClicksAndChangesReachTheHandlers) {
    Recorder events;
    const auto form = loadForm(setup::frmCindrelSetup, events);
    QObject steps;
    testing::whenShown(
        "frmCindrelSetup",
        [&](QWidget& dialog) {
            press(dialog, Qt::Key_Tab);
            press(dialog, Qt::Key_Space);  // chkCrazy
            press(dialog, Qt::Key_Tab);
            type(dialog, "x");  // on cmdCancel
            press(dialog, Qt::Key_Return);
            for (int i = 0; i < 3; ++i) press(dialog, Qt::Key_Tab);
            type(dialog, "5");
            form->close();
        },
        [] { ADD_FAILURE() << "timed out"; }, &steps);
    testing::closeModalWindowsAfter(10000, &steps, [] { ADD_FAILURE() << "still open"; });
    form->showModal();
    EXPECT_EQ(events.log, (std::vector<std::string>{
                              "focus chkSensy", "focus chkCrazy", "key chkCrazy 32", "click chkCrazy",
                              "focus cmdCancel", "key cmdCancel 120", "key cmdCancel 13", "click cmdCancel",
                              "focus cmdOk", "focus cmdAbout", "focus txtSpeed", "change txtSpeed"}));
}

// The speed box is one line, as a Windows edit control: a pasted text keeps
// the first line of what was pasted and what stood after the cursor, and the
// change runs once for a paste.
TEST(QtForms, PastingIntoTheSpeedBoxKeepsOneLine) {
    const struct {
        const char* text;
        int selStart, selLength;
        const char* clipboard;
        const char* expected;
    } cases[] = {
        {"1", 0, 1, "3\n4", "3"},     {"12", 1, 0, "3\r\n4", "132"}, {"7", 1, 0, "\n9", "7"},
        {"5", 0, 1, "8", "8"},        {"", 0, 0, "\r", ""},          {"29", 0, 0, "6\n\n\n", "629"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.clipboard);
        Recorder events;
        const auto form = loadForm(setup::frmCindrelSetup, events);
        form->setText("txtSpeed", c.text);
        auto& box = static_cast<QLineEdit&>(control(*dialogOf(setup::frmCindrelSetup), "txtSpeed"));
        box.setSelection(c.selStart, c.selLength);
        if (c.selLength == 0) box.setCursorPosition(c.selStart);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        events.log.clear();
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form->text("txtSpeed"), c.expected);
        // Once for a paste that changed the text; never twice for one paste.
        EXPECT_LE(events.log.size(), 1u);
        if (std::string_view(c.expected) != c.text) {
            EXPECT_EQ(events.log.size(), 1u);
        }
    }
}

// Arrow keys leave the focus where it is, as in a Windows dialog whose
// controls are each a group of their own.
TEST(QtForms, ArrowKeysDoNotMoveTheFocus) {
    Recorder events;
    const auto form = loadForm(setup::frmCindrelSetup, events);
    QStringList seen;
    QObject steps;
    testing::whenShown(
        "frmCindrelSetup",
        [&](QWidget& dialog) {
            for (int tabs = 0; tabs < 5; ++tabs) {  // chkSensy, chkCrazy, cmdCancel, cmdOk, cmdAbout
                for (const int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
                    press(dialog, key);
                    seen << focused();
                }
                press(dialog, Qt::Key_Tab);
            }
            form->close();
        },
        [] { ADD_FAILURE() << "timed out"; }, &steps);
    testing::closeModalWindowsAfter(10000, &steps, [] { ADD_FAILURE() << "still open"; });
    form->showModal();
    QStringList expected;
    for (const char* name : {"chkSensy", "chkCrazy", "cmdCancel", "cmdOk", "cmdAbout"})
        for (int i = 0; i < 4; ++i) expected << name;
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "click chkSensy"), 0) << "an arrow ticked a box";
}

// The settings dialog on the Linux platform, with its INI files in a fresh folder.
class SetupOnQt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        // A step still waiting is a window that never showed.
        EXPECT_TRUE(steps_->children().isEmpty()) << "a step never ran";
        steps_.reset();
    }

    // Queues `act` for when the form or box named `name` is up.
    void when(const char* name, std::function<void(QWidget&)> act) {
        testing::whenShown(QString::fromLatin1(name), std::move(act), [] { ADD_FAILURE() << "timed out"; },
                           steps_.get());
    }
    void run() {
        QtPlatform platform("/c");
        QObject watchdog;
        testing::closeModalWindowsAfter(10000, &watchdog, [] { ADD_FAILURE() << "a dialog stayed open"; });
        showSetupDialog(platform);
    }
    QString ini(const char* application) const { return iniIn(config_.path(), application); }
    static QString iniIn(const QString& folder, const char* application) {
        QFile file(folder + "/cindrel/" + application + ".ini");
        if (!file.open(QIODevice::ReadOnly)) return "(none)";
        return QString::fromUtf8(file.readAll()).trimmed();
    }

    QTemporaryDir config_;
    std::unique_ptr<QObject> steps_ = std::make_unique<QObject>();
};

TEST_F(SetupOnQt, TabOrderTypingAndEnterStoreTheSettings) {
    QStringList order;
    QString typedSpeed, selected;
    when("frmCindrelSetup", [&](QWidget& form) {
        order << focused();
        for (int i = 0; i < 6; ++i) {
            press(form, Qt::Key_Tab);
            order << focused();
            if (focused() == "txtSpeed") selected = static_cast<QLineEdit&>(control(form, "txtSpeed")).selectedText();
        }
        press(form, Qt::Key_Space);  // chkSensy off
        for (int i = 0; i < 5; ++i) press(form, Qt::Key_Tab);
        type(form, "12");  // replaces the selection, then too big
        typedSpeed = static_cast<QLineEdit&>(control(form, "txtSpeed")).text();
        press(form, Qt::Key_Home);
        press(form, Qt::Key_End, Qt::ShiftModifier);
        type(form, "7");
        press(form, Qt::Key_Return);  // the default button, OK
    });
    run();
    EXPECT_EQ(order, (QStringList{"chkSensy", "chkCrazy", "cmdCancel", "cmdOk", "cmdAbout", "txtSpeed", "chkSensy"}));
    EXPECT_EQ(selected, "1");
    EXPECT_EQ(typedSpeed, "1");
    EXPECT_EQ(ini("vbCheck"), "[Startup]\nColorA=0\nColorB=1\nColorE=7");
    EXPECT_EQ(ini("Cindrel"), "(none)");
}

// A click into the speed box gives it the focus with its text selected, so a
// digit typed next replaces it; a second click then places the cursor.
TEST_F(SetupOnQt, AClickIntoTheSpeedBoxSelectsItsTextSoADigitReplacesIt) {
    QString afterClick, afterSecondClick;
    when("frmCindrelSetup", [&](QWidget& form) {
        auto& box = static_cast<QLineEdit&>(control(form, "txtSpeed"));
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(2, box.height() / 2));
        afterClick = box.selectedText();
        type(form, "5");
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 2, box.height() / 2));
        afterSecondClick = box.selectedText();
        type(form, "x");
        press(form, Qt::Key_Return);
    });
    run();
    EXPECT_EQ(afterClick, "1");
    EXPECT_EQ(afterSecondClick, "");
    EXPECT_EQ(ini("vbCheck"), "[Startup]\nColorA=1\nColorB=1\nColorE=5x");
}

// Keys on the focused control, and the window manager's close: what each stores.
TEST_F(SetupOnQt, WhatKeysOnTheButtonsAndTheWindowManagersCloseStore) {
    enum class Then { Nothing, Escape, WindowManagerClose };
    const struct {
        const char* name;
        int tabsFromChkSensy;
        QString keys;  // typed on the control reached
        Then then;
        const char* vbCheck;
        const char* cindrel;
    } cases[] = {
        {"a letter on OK", 3, "x", Then::Nothing, "(none)", "[Startup]\nCrazy=1\nSensy=1"},
        // Space presses the focused button: OK's click, not its key press.
        {"space on OK", 3, " ", Then::Nothing, "[Startup]\nColorA=1\nColorB=1\nColorE=1", "(none)"},
        {"Esc on OK", 3, "", Then::Escape, "(none)", "(none)"},
        {"Esc in the speed box", 5, "4", Then::Escape, "(none)", "(none)"},
        {"space on Cancel", 2, " ", Then::Nothing, "(none)", "(none)"},
        {"the window manager's close, after a speed", 5, "4", Then::WindowManagerClose, "(none)", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        bool closed = false;
        when("frmCindrelSetup", [&](QWidget& form) {
            for (int i = 0; i < c.tabsFromChkSensy; ++i) press(form, Qt::Key_Tab);
            if (!c.keys.isEmpty()) type(form, c.keys);
            if (c.then == Then::Escape) press(form, Qt::Key_Escape);
            if (c.then == Then::WindowManagerClose) form.close();  // its Cancel
            closed = !form.isVisible();
            if (!closed) static_cast<QDialog&>(form).done(0);
        });
        run();
        EXPECT_TRUE(closed);
        EXPECT_EQ(iniIn(config.path(), "vbCheck"), c.vbCheck);
        EXPECT_EQ(iniIn(config.path(), "Cindrel"), c.cindrel);
    }
}

TEST_F(SetupOnQt, ClearingBothBoxesWarnsAndDisablesOk) {
    QString warning;
    bool okEnabled = true;
    when("frmCindrelSetup", [&](QWidget& form) {
        when("QMessageBox", [&](QWidget& box) {
            warning = static_cast<QMessageBox&>(box).text() + " | " + box.windowTitle();
            QTest::keyClick(&box, Qt::Key_Return);
        });
        press(form, Qt::Key_Space);  // chkSensy off
        press(form, Qt::Key_Tab);
        press(form, Qt::Key_Space);  // chkCrazy off: the warning, inside this key press
        okEnabled = control(form, "cmdOk").isEnabled();
        press(form, Qt::Key_Return);  // OK is disabled: nothing
        EXPECT_TRUE(form.isVisible());
        press(form, Qt::Key_Escape);
    });
    run();
    EXPECT_EQ(warning, "You must select at least one option. | Cindrel Setup");
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(ini("vbCheck"), "(none)");
}

TEST_F(SetupOnQt, AboutAndTechnicalInformationCloseAsTheirButtonsSay) {
    QStringList seen;
    when("frmCindrelSetup", [&](QWidget& form) {
        when("frmAbout", [&](QWidget& about) {
            seen << "about:" + focused();
            press(about, Qt::Key_Escape);  // no cancel button: nothing
            press(about, Qt::Key_Tab);
            seen << focused();
            when("frmTech", [&](QWidget& tech) {
                seen << "tech:" + focused();
                press(tech, Qt::Key_Escape);
                seen << (tech.isVisible() ? "tech stays" : "tech closed");
                // No control box, but the window manager may offer a close: its OK.
                tech.close();
                seen << (tech.isVisible() ? "tech stays" : "tech closed");
            });
            press(about, Qt::Key_Return);  // TechTalk
            seen << (about.isVisible() ? "about stays" : "about closed");
            about.close();  // its close box: its OK
            seen << (about.isVisible() ? "about stays" : "about closed");
        });
        QTest::mouseClick(&control(form, "cmdAbout"), Qt::LeftButton);
        press(form, Qt::Key_Escape);
    });
    run();
    EXPECT_EQ(seen, (QStringList{"about:cmdAboutOK", "cmdTech", "tech:cmdOk", "tech stays", "tech closed",
                                 "about stays", "about closed"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the cursor shows
    EXPECT_EQ(ini("vbCheck"), "(none)");
}

}  // namespace
}  // namespace cindrel::qt

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
