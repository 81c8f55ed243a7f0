// A control a handler names that its form's table lacks, or of the wrong kind,
// is one fault with one outcome: checked in the core against the table, carried
// out of every modal loop it happened in, and turned by the start-up into one
// line and status 1, after everything the dialogs held was let go.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/dialogs/checked_form.h"
#include "core/dialogs/forms.h"
#include "platform/memory/memory_platform.h"
#include "core/startup/startup.h"

namespace cindrel {
namespace {

using namespace memory;
using namespace setup;

// Handlers the test writes: each event runs what the test put under its control's name.
struct Handlers final : FormEvents {
    std::map<std::string, std::function<void()>, std::less<>> onClick;
    std::vector<std::string> log;
    void click(std::string_view control) override {
        log.push_back("click " + std::string(control));
        if (const auto it = onClick.find(control); it != onClick.end()) it->second();
    }
    void gotFocus(std::string_view control) override { log.push_back("focus " + std::string(control)); }
};

TEST(ControlFault, EveryOperationChecksTheNameAndTheKindAgainstTheTable) {
    using Call = std::function<void(Form&)>;
    const struct {
        const char* call;
        Call run;
        const char* fault;  // nullptr: allowed
    } cases[] = {
        {"value of a check box", [](Form& f) { f.value(chkSensy); }, nullptr},
        {"value of a label", [](Form& f) { f.value(lblSensy); }, "frmCindrelSetup.lblSensy is a label, not a check box"},
        {"value of a text box", [](Form& f) { f.value(txtSpeed); }, "is a text box, not a check box"},
        {"setValue of a button", [](Form& f) { f.setValue(cmdOk, 1); }, "is a button, not a check box"},
        {"setText of a text box", [](Form& f) { f.setText(txtSpeed, "4"); }, nullptr},
        {"setText of a check box", [](Form& f) { f.setText(chkCrazy, "4"); }, "is a check box, not a text box"},
        {"setSelection of a frame", [](Form& f) { f.setSelection(fraSensy, 0, 1); }, "is a frame, not a text box"},
        {"text of a label", [](Form& f) { f.text(lblSpeed); }, nullptr},
        {"text of a button", [](Form& f) { f.text(cmdAbout); }, nullptr},
        {"enabled of a frame", [](Form& f) { f.enabled(fraCrazy); }, nullptr},
        {"setFocus on a check box", [](Form& f) { f.setFocus(chkCrazy); }, nullptr},
        {"value of no control", [](Form& f) { f.value("chkSensi"); }, "frmCindrelSetup has no control chkSensi"},
        {"text of no control", [](Form& f) { f.text(""); }, "has no control"},
        {"setEnabled of no control", [](Form& f) { f.setEnabled("cmdOK", true); }, "has no control cmdOK"},
        {"setFocus on a control of another form", [](Form& f) { f.setFocus(about::cmdTech); }, "has no control"},
        {"setSelection of no control", [](Form& f) { f.setSelection("txtspeed", 0, 1); }, "has no control"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        MemoryPlatform p;
        Handlers handlers;
        const auto form = p.loadForm(frmCindrelSetup, handlers);
        if (!c.fault) {
            EXPECT_NO_THROW(c.run(*form));
            continue;
        }
        try {
            c.run(*form);
            ADD_FAILURE() << "no fault";
        } catch (const ControlFault& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.fault), std::string::npos) << fault.what();
        }
    }
}

// A handler runs inside the backend's event dispatch; its fault comes out of
// the operation the core was in, and the modal loop it happened in has ended.
TEST(ControlFault, RaisedInAHandlerEndsTheModalShowsItHappenedIn) {
    MemoryPlatform p;
    Handlers setupHandlers, aboutHandlers;
    const auto setupForm = p.loadForm(frmCindrelSetup, setupHandlers);

    // On the form's own show.
    setupHandlers.onClick[std::string(cmdOk)] = [&] { setupForm->value(lblSpeed); };
    bool clickedOn = false;
    p.whileShown["frmCindrelSetup"].push_back([&](MemoryForm& f) {
        f.click(cmdOk);
        EXPECT_FALSE(f.isOpen()) << "the fault closes the form";
        f.click(cmdCancel);  // nothing happens on a closed form
        clickedOn = true;
    });
    EXPECT_THROW(setupForm->showModal(), ControlFault);
    EXPECT_TRUE(clickedOn);
    EXPECT_EQ(setupHandlers.log, (std::vector<std::string>{"focus chkSensy", "focus cmdOk", "click cmdOk"}));

    // In a form opened from a handler of another: both shows end.
    setupHandlers.log.clear();
    setupHandlers.onClick[std::string(cmdOk)] = [] {};
    setupHandlers.onClick[std::string(cmdAbout)] = [&] {
        const auto aboutForm = p.loadForm(about::frmAbout, aboutHandlers);
        aboutHandlers.onClick[std::string(about::cmdTech)] = [&] { aboutForm->setText(about::Label1, "x"); };
        aboutForm->showModal();
        ADD_FAILURE() << "the inner show returned";
    };
    bool setupOpenAfter = true, aboutOpenAfter = true;
    p.whileShown["frmAbout"].push_back([&](MemoryForm& f) {
        f.click(about::cmdTech);
        aboutOpenAfter = f.isOpen();
    });
    p.whileShown["frmCindrelSetup"].push_back([&](MemoryForm& f) {
        f.click(cmdAbout);
        setupOpenAfter = f.isOpen();
        f.click(cmdOk);
    });
    EXPECT_THROW(setupForm->showModal(), ControlFault);
    EXPECT_FALSE(aboutOpenAfter);
    EXPECT_FALSE(setupOpenAfter);
    EXPECT_EQ(aboutHandlers.log, (std::vector<std::string>{"focus cmdAboutOK", "focus cmdTech", "click cmdTech"}));
    EXPECT_EQ(setupHandlers.log.back(), "click cmdAbout") << "no handler ran after the fault";

    // From an event an operation of the core set off, before any show.
    setupHandlers.onClick[std::string(chkCrazy)] = [&] { setupForm->setSelection(chkSensy, 0, 1); };
    EXPECT_THROW(setupForm->setValue(chkCrazy, 0), ControlFault);
}

TEST(ControlFault, StartupEndsWithOneLineAndStatusOneAfterPuttingTheSwitchesBack) {
    for (const bool activeAtStart : {true, false}) {
        MemoryPlatform p;
        p.arguments = "/c";
        p.active = activeAtStart;
        p.whileShown["frmCindrelSetup"].push_back(
            [](MemoryForm&) { throw ControlFault("frmCindrelSetup has no control txtSped"); });
        testing::internal::CaptureStderr();
        EXPECT_EQ(startup(p), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cindrel: frmCindrelSetup has no control txtSped\n");
        EXPECT_EQ(p.active, activeAtStart);
        EXPECT_EQ(p.cursorCount, 0);
        EXPECT_TRUE(p.writes.empty());
    }
}

}  // namespace
}  // namespace cindrel
