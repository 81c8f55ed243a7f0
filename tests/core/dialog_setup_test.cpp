// frmCindrelSetup over the memory backend: what it shows at load, what the
// user's clicks, typing and keys do, and what ends up in the store.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/dialogs/dialogs.h"
#include "core/dialogs/forms.h"
#include "platform/memory/memory_platform.h"
#include "core/settings/settings.h"
#include "core/startup/startup.h"

namespace cindrel {
namespace {

using namespace memory;

using namespace setup;
using Writes = std::vector<std::string>;

// Runs the dialog with `user` acting while it is open.
void runSetup(MemoryPlatform& p, std::function<void(MemoryForm&)> user) {
    // The script has to be queued before the call, because showSetupDialog takes the dialog from
    // load to close before it returns. Expectations inside the script see the open dialog; those
    // after runSetup see what it left behind in the store.
    p.whileShown["frmCindrelSetup"].push_back(std::move(user));
    showSetupDialog(p);
}

TEST(SetupDialog, EmptyStoreOpensTickedAtSpeedOneCentredOnChkSensy) {
    MemoryPlatform p;  // 1024 x 768 pixels at 96 DPI: 15360 x 11520 twips
    // Without this flag a dialog that never opened would skip the expectations in the script, and
    // the test would still pass.
    bool ran = false;
    runSetup(p, [&](MemoryForm& f) {
        ran = true;
        EXPECT_EQ(f.value(chkSensy), 1);
        EXPECT_EQ(f.value(chkCrazy), 1);
        EXPECT_EQ(f.text(txtSpeed), "1");
        EXPECT_TRUE(f.enabled(cmdOk));
        EXPECT_EQ(f.focused(), chkSensy);
        EXPECT_EQ(f.left(), (15360 - 5910) / 2);
        EXPECT_EQ(f.top(), 3877);  // (11520 - 3765) / 2, an odd difference
        f.click(cmdCancel);
    });
    EXPECT_TRUE(ran);
    // Both boxes load ticked, so the warning about an empty choice must not go off, and leaving by
    // Cancel must store nothing.
    EXPECT_EQ(p.beeps, 0);
    EXPECT_TRUE(p.messages.empty());
    EXPECT_TRUE(p.writes.empty());
}

// What a stored text shows as: the leading number, halves to even, saturated
// to 16 bits; a box is ticked unless it reads as 0; the speed box's own
// check then turns anything outside 1 to 9 into "1".
TEST(SetupDialog, StoredTextsShowWithoutFailing) {
    // A few rows traced: "2.5" and "3.5" go to the even neighbours 2 and 4. "99999" saturates to a
    // value that is still above 9, so the speed falls back to "1", while as a box value it is
    // merely not 0 and shows ticked. "abc" reads as 0, which clears a box but turns the speed into
    // "1". For a box, "0.5" rounds to 0 and shows clear, while "1.5" rounds to 2 and shows ticked.
    const struct {
        const char *sensy, *crazy, *speed;
        int shownSensy, shownCrazy;
        const char* shownSpeed;
    } cases[] = {
        {"1", "1", "5x", 1, 1, "5"},     {"1", "1", "abc", 1, 1, "1"},  {"1", "1", " 7", 1, 1, "7"},
        {"1", "1", "2.5", 1, 1, "2"},    {"1", "1", "3.5", 1, 1, "4"},  {"1", "1", "99999", 1, 1, "1"},
        {"1", "1", "05", 1, 1, "5"},     {"1", "1", "-3", 1, 1, "1"},   {"1", "1", "10", 1, 1, "1"},
        {"1", "1", "9", 1, 1, "9"},      {"1", "1", "", 1, 1, "1"},
        {"2", "-1", "1", 1, 1, "1"},     {"99999", "5x", "1", 1, 1, "1"}, {"1.5", " 3", "1", 1, 1, "1"},
        {"abc", "1", "1", 0, 1, "1"},    {"1", "0.5", "1", 1, 0, "1"},  {"0.4", "1", "1", 0, 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sensy) + " / " + c.crazy + " / \"" + c.speed + "\"");
        MemoryPlatform p;
        // These values must be in place before the dialog loads. Seeding them does not count as a
        // write, which is why p.writes can still be expected empty below.
        p.putSetting(keys::kSensy, c.sensy);
        p.putSetting(keys::kCrazy, c.crazy);
        p.putSetting(keys::kSpeed, c.speed);
        runSetup(p, [&](MemoryForm& f) {
            EXPECT_EQ(f.value(chkSensy), c.shownSensy);
            EXPECT_EQ(f.value(chkCrazy), c.shownCrazy);
            EXPECT_EQ(f.text(txtSpeed), c.shownSpeed);
            EXPECT_TRUE(f.enabled(cmdOk));
        });
        // No row clears both boxes, so a beep here could not be the warning about an empty choice.
        // Correcting a bad speed at load is silent and stays on the form: the store keeps the old
        // text.
        EXPECT_EQ(p.beeps, 0);
        EXPECT_TRUE(p.writes.empty());
    }
}

TEST(SetupDialog, BothStoredOffBeepsWarnsAndDisablesOkAtLoad) {
    MemoryPlatform p;
    p.putSetting(keys::kSensy, "0");
    p.putSetting(keys::kCrazy, "0");
    runSetup(p, [&](MemoryForm& f) {
        // All of it before the dialog showed.
        EXPECT_EQ(p.beeps, 1);
        ASSERT_EQ(p.messages.size(), 1u);
        EXPECT_FALSE(f.enabled(cmdOk));
        EXPECT_EQ(f.value(chkSensy), 0);
        EXPECT_EQ(f.value(chkCrazy), 0);
        f.pressEnter();  // the disabled default button does nothing
        EXPECT_TRUE(f.isOpen());
        // A direct click is refused just as Enter is, so neither way of saving works while both
        // boxes are clear.
        f.click(cmdOk);
        EXPECT_TRUE(f.isOpen());
    });
    EXPECT_EQ(p.messages[0].text, "You must select at least one option.");
    EXPECT_EQ(p.messages[0].style, 48);
    EXPECT_EQ(p.messages[0].title, "Cindrel Setup");
    EXPECT_TRUE(p.writes.empty());
}

TEST(SetupDialog, ClearingBothBoxesWarnsOncePerClickAndTickingOneReenablesOk) {
    MemoryPlatform p;
    runSetup(p, [&](MemoryForm& f) {
        // The clicks build on each other within one dialog that starts with both boxes ticked, and
        // the warnings are a running total. Clearing chkSensy first is allowed because chkCrazy is
        // still on; clearing chkCrazy next leaves nothing ticked and gives warning 1. Ticking a
        // box again adds no warning.
        const struct {
            std::string_view box;
            bool okEnabled;
            int warnings;  // so far
        } clicks[] = {
            {chkSensy, true, 0}, {chkCrazy, false, 1}, {chkCrazy, true, 1},
            {chkCrazy, false, 2}, {chkSensy, true, 2}, {chkSensy, false, 3},
        };
        for (const auto& c : clicks) {
            f.click(c.box);
            EXPECT_EQ(f.enabled(cmdOk), c.okEnabled);
            EXPECT_EQ(int(p.messages.size()), c.warnings);
            EXPECT_EQ(p.beeps, c.warnings);
        }
        // The last click left both boxes clear and OK disabled, so only the value 2 can have
        // enabled it again.
        f.setValue(chkSensy, 2);  // greyed counts as ticked
        EXPECT_TRUE(f.enabled(cmdOk));
    });
}

TEST(SetupDialog, TypedSpeedsAreCheckedAsTypedAndStoredAsShown) {
    const struct {
        // The check runs after each character. "12" passes as "1", then fails as "12" and is
        // replaced by "1"; "-2" already fails at the minus sign. An emptied box also becomes "1".
        // "5x" and "4 " stay as typed because their leading numbers are in range, and 3.9 lies
        // within 1 to 9 where 9.5 does not.
        const char* typed;  // after Tab has selected the whole text; '\b' deletes
        const char* shown;
    } cases[] = {
        {"12", "1"}, {"10", "1"}, {"7", "7"}, {"\b", "1"}, {"x", "1"}, {"0", "1"},
        {"5x", "5x"}, {"9", "9"}, {"-2", "1"}, {"3.9", "3.9"}, {"9.5", "1"}, {"4 ", "4 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        MemoryPlatform p;
        // The stored 6 is neither the fallback "1" nor a result in the table, so a text that was
        // never replaced would show up.
        p.putSetting(keys::kSpeed, "6");
        runSetup(p, [&](MemoryForm& f) {
            f.click(txtSpeed);
            EXPECT_EQ(f.selection(txtSpeed), (std::pair{0, 1}));  // AutoSelect on focus
            f.type(c.typed);
            EXPECT_EQ(f.text(txtSpeed), c.shown);
            f.click(cmdOk);
            EXPECT_FALSE(f.isOpen());
        });
        // The text goes to the store exactly as shown, without being turned into a number first:
        // "5x" is stored as "5x" and "4 " keeps its blank.
        EXPECT_EQ(p.setting(keys::kSpeed), c.shown);
    }
}

// The table of typed keys that the Xvfb and the Wine tests type too
// (tests/shell/speed_keys.tsv): after a fall back to "1" the caret stands
// before it, so "abc" stores 1, not 1bc.
TEST(SetupDialog, TheSharedTableOfTypedKeysStoresWhatItSays) {
    std::ifstream table(CINDREL_SPEED_KEYS);
    ASSERT_TRUE(table) << CINDREL_SPEED_KEYS;
    int rows = 0;
    for (std::string line; std::getline(table, line);) {
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        const std::string typed = line.substr(0, tab), stored = line.substr(tab + 1);
        SCOPED_TRACE("typed \"" + typed + "\"");
        ++rows;
        MemoryPlatform p;
        runSetup(p, [&](MemoryForm& f) {
            f.click(txtSpeed);
            f.type(typed);
            f.pressEnter();
        });
        EXPECT_EQ(p.setting(keys::kSpeed), stored);
    }
    EXPECT_GT(rows, 0) << "no rows read";
}

TEST(SetupDialog, TabOrderSkipsADisabledOk) {
    MemoryPlatform p;
    runSetup(p, [&](MemoryForm& f) {
        // The list starts with the control focused at load. Six tabs make seven entries, the last
        // of which proves that the order wraps round to chkSensy.
        std::vector<std::string> order{f.focused()};
        for (int i = 0; i < 6; ++i) {
            f.tab();
            order.push_back(f.focused());
        }
        EXPECT_EQ(order, (std::vector<std::string>{"chkSensy", "chkCrazy", "cmdCancel", "cmdOk", "cmdAbout",
                                                   "txtSpeed", "chkSensy"}));
        EXPECT_EQ(f.selection(txtSpeed), (std::pair{0, 1}));  // selected when Tab reached it

        // The second click also moves the focus to chkCrazy. From there the first Tab reaches
        // cmdCancel, and the second has to pass over cmdOk to land on cmdAbout.
        f.click(chkSensy);
        f.click(chkCrazy);  // OK disabled
        for (int i = 0; i < 2; ++i) f.tab();
        EXPECT_EQ(f.focused(), "cmdAbout");
    });
}

// What the edits of the two tests below store: SensyBall off, speed 7; and
// what a key other than Enter on OK stores.
const Writes primary = {"vbCheck/Startup/ColorA=0", "vbCheck/Startup/ColorB=1", "vbCheck/Startup/ColorE=7"};
// This path stores the two boxes under other names and leaves out the speed, so a 7 typed
// beforehand does not reach keys::kSpeed.
const Writes secondary = {"Cindrel/Startup/Crazy=1", "Cindrel/Startup/Sensy=0"};

// OK must be enabled when this is called: Tab passes over a disabled button, so the loop would
// never reach it.
void focusOk(MemoryForm& f) {
    while (f.focused() != cmdOk) f.tab();
}

// What each way of leaving the dialog stores, after the same edits: SensyBall
// off, speed 7.
TEST(SetupDialog, WhatEachWayOutStores) {
    const struct {
        const char* name;
        // Each way out starts with the focus in txtSpeed, where the edits end. One Tab therefore
        // reaches chkSensy, and Enter in the speed box needs no move. pressKey delivers only the
        // key press, whereas pressEnter and pressSpace also press buttons, which is why codes 13
        // and 32 alone leave the dialog open.
        std::function<void(MemoryForm&)> leave;
        Writes writes;
        bool closed;
    } cases[] = {
        {"OK clicked", [](MemoryForm& f) { f.click(cmdOk); }, primary, true},
        {"Enter on chkSensy, after Tab", [](MemoryForm& f) { f.tab(), f.pressEnter(); }, primary, true},
        {"Enter in the speed box", [](MemoryForm& f) { f.pressEnter(); }, primary, true},
        {"Enter on a focused OK", [](MemoryForm& f) { focusOk(f), f.pressEnter(); }, primary, true},
        {"a letter on OK", [](MemoryForm& f) { focusOk(f), f.pressKey('x'); }, secondary, true},
        // Space presses the focused button: a click, not the key press's path.
        {"Space on OK", [](MemoryForm& f) { focusOk(f), f.pressSpace(); }, primary, true},
        {"Space's code on OK alone", [](MemoryForm& f) { focusOk(f), f.pressKey(' '); }, {}, false},
        {"Space on a focused Cancel",
         [](MemoryForm& f) {
             while (f.focused() != cmdCancel) f.tab();
             f.pressSpace();
         },
         {}, true},
        {"the window manager's close", [](MemoryForm& f) { f.pressCloseBox(); }, {}, true},
        {"Esc's code on OK", [](MemoryForm& f) { focusOk(f), f.pressKey(27); }, secondary, true},
        {"Enter's code on OK alone", [](MemoryForm& f) { focusOk(f), f.pressKey(13); }, {}, false},
        {"Cancel clicked", [](MemoryForm& f) { f.click(cmdCancel); }, {}, true},
        {"Esc", [](MemoryForm& f) { f.pressEscape(); }, {}, true},
        {"Enter on a focused Cancel",
         [](MemoryForm& f) {
             while (f.focused() != cmdCancel) f.tab();
             // Enter presses the focused button in preference to the default one, so this cancels
             // and the edits are dropped.
             f.pressEnter();
         },
         {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPlatform p;
        runSetup(p, [&](MemoryForm& f) {
            // chkCrazy stays ticked, which keeps OK enabled for the rows that save or tab to it.
            f.click(chkSensy);
            f.click(txtSpeed);
            f.type("7");
            c.leave(f);
            EXPECT_EQ(f.isOpen(), !c.closed);
        });
        EXPECT_EQ(p.writes, c.writes);
        EXPECT_EQ(p.saves, c.writes.empty() ? 0 : 1) << "all values in one write";
    }
}

// A store that refuses the write: the user is told why, the dialog stays open,
// and trying again or Cancel are both still there.
TEST(SetupDialog, AFailedSaveIsSaidAndTheDialogStaysOpen) {
    const std::string why = "The folder \u201C/home/u/.config/cindrel\u201D is read-only.";
    const struct {
        const char* name;
        std::function<void(MemoryForm&)> save;
        Writes writes;  // once the second try stores
    } cases[] = {
        {"OK clicked", [](MemoryForm& f) { f.click(cmdOk); }, primary},
        {"Enter in the speed box", [](MemoryForm& f) { f.pressEnter(); }, primary},
        {"a letter on OK", [](MemoryForm& f) { focusOk(f), f.pressKey('x'); }, secondary},
    };
    for (const auto& c : cases)
        for (bool retry : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (retry ? ", then again" : ", then Cancel"));
            MemoryPlatform p;
            // The old speed differs from the 7 typed below, so the value found at the end tells
            // whether a save got through.
            p.putSetting(keys::kSpeed, "3");
            // One reason in the list fails one save: the first attempt is refused and the second
            // goes through.
            p.failingSaves = {why};
            runSetup(p, [&](MemoryForm& f) {
                f.click(chkSensy);
                f.click(txtSpeed);
                f.type("7");
                c.save(f);
                EXPECT_TRUE(f.isOpen());
                ASSERT_EQ(p.messages.size(), 1u);
                // The store's own reason follows a fixed sentence and an empty line, unchanged
                // down to its curly quotes.
                EXPECT_EQ(p.messages[0].text, "The settings could not be saved.\n\n" + why);
                EXPECT_EQ(p.messages[0].style, 48);
                EXPECT_EQ(p.messages[0].title, "Cindrel Setup");
                EXPECT_EQ(f.text(txtSpeed), "7");  // the user's edits are still there to retry
                if (retry) {
                    while (f.focused() != cmdOk && c.writes == secondary) f.tab();
                    c.save(f);
                } else {
                    f.click(cmdCancel);
                }
                EXPECT_FALSE(f.isOpen());
            });
            EXPECT_EQ(p.failedSaves, 1);
            EXPECT_EQ(p.writes, retry ? c.writes : Writes{});
            // Only a retry along the primary path brings the speed to 7. The secondary path
            // succeeds too but does not store a speed, so the 3 remains, as it does after Cancel.
            EXPECT_EQ(p.setting(keys::kSpeed), retry && c.writes == primary ? "7" : "3");
            EXPECT_EQ(p.messages.size(), 1u);
        }
}

TEST(SetupDialog, ConfigureSwitchOpensItAndTheNextRunReadsWhatOkStored) {
    // parseCommand looks at the first two characters in upper case, so "/c" and "/C" are the same
    // switch and ":1234" or " 99" after it is ignored.
    for (const char* arguments : {"/c", "/C:1234", "/c 99"}) {
        SCOPED_TRACE(arguments);
        MemoryPlatform p;
        p.arguments = arguments;
        p.whileShown["frmCindrelSetup"].push_back([](MemoryForm& f) {
            f.click(chkSensy);
            f.click(txtSpeed);
            f.type("8");
            f.click(cmdOk);
        });
        startup(p);
        EXPECT_EQ(p.shownForms, (std::vector<std::string>{"frmCindrelSetup"}));
        // Reading back through the saver's own function checks that both sides agree on the names
        // of the settings. chkCrazy was not touched, so it comes back as the 1 it loaded with.
        const SaverSettings s = readSaverSettings(p);
        EXPECT_EQ(s.sensy, 0);
        EXPECT_EQ(s.crazy, 1);
        EXPECT_EQ(s.speed, 8);
    }
}

}  // namespace
}  // namespace cindrel
