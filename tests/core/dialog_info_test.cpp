// frmAbout and frmTech over the memory backend: reached from the settings
// dialog, centred, closed only as their buttons say, and the cursor's display
// count left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs/forms.h"
#include "platform/memory/memory_platform.h"

namespace cindrel {
namespace {

using namespace memory;

TEST(InfoDialogs, AboutAndTechOpenFromTheSettingsDialogAndCloseWithTheirButtons) {
    MemoryPlatform p;
    p.whileShown["frmCindrelSetup"].push_back([](MemoryForm& f) {
        f.click(setup::cmdAbout);
        EXPECT_TRUE(f.isOpen());  // stays open behind the About dialog
        f.click(setup::cmdCancel);
    });
    p.whileShown["frmAbout"].push_back([&](MemoryForm& f) {
        EXPECT_EQ(f.focused(), about::cmdAboutOK);
        EXPECT_EQ(f.left(), 4372);  // (15360 - 6615) / 2
        EXPECT_EQ(f.top(), 3577);   // (11520 - 4365) / 2
        f.tab();
        EXPECT_EQ(f.focused(), about::cmdTech);
        f.pressEnter();  // presses the focused TechTalk
        f.tab();
        EXPECT_EQ(f.focused(), about::cmdAboutOK);
        f.pressEscape();  // no cancel button: nothing
        EXPECT_TRUE(f.isOpen());
        f.pressEnter();
        EXPECT_FALSE(f.isOpen());
    });
    p.whileShown["frmTech"].push_back([&](MemoryForm& f) {
        EXPECT_EQ(f.focused(), tech::cmdOk);
        EXPECT_EQ(f.left(), 4365);  // (15360 - 6630) / 2
        EXPECT_EQ(f.top(), 4462);   // (11520 - 2595) / 2
        EXPECT_EQ(p.cursorCount, 1);
        f.pressEscape();
        f.pressCloseBox();  // it has none
        EXPECT_TRUE(f.isOpen());
        f.click(tech::cmdOk);
        EXPECT_FALSE(f.isOpen());
    });
    showSetupDialog(p);
    EXPECT_EQ(p.shownForms, (std::vector<std::string>{"frmCindrelSetup", "frmAbout", "frmTech"}));
    EXPECT_EQ(p.cursorCount, 0);
    EXPECT_TRUE(p.writes.empty());
}

TEST(InfoDialogs, TechAnyNumberOfTimesLeavesTheCursorCountAsItWas) {
    for (const int startCount : {0, -1, 2}) {
        MemoryPlatform p;
        p.cursorCount = startCount;
        constexpr int kTimes = 5;
        p.whileShown["frmAbout"].push_back([](MemoryForm& f) {
            for (int i = 0; i < kTimes; ++i) f.click(about::cmdTech);
            f.pressCloseBox();
            EXPECT_FALSE(f.isOpen());
        });
        for (int i = 0; i < kTimes; ++i)
            p.whileShown["frmTech"].push_back([&](MemoryForm& f) {
                EXPECT_EQ(p.cursorCount, startCount + 1);
                f.click(tech::cmdOk);
            });
        showAboutDialog(p);
        EXPECT_EQ(p.cursorCount, startCount);
        EXPECT_EQ(p.shownForms.size(), std::size_t(1 + kTimes));
    }
}

TEST(InfoDialogs, CentringOnScreensOfOtherSizes) {
    const struct {
        int width, height, dpi;
        int left, top;  // of the settings dialog
    } cases[] = {
        {1920, 1080, 96, (28800 - 5910) / 2, (16200 - 3765) / 2},
        {1366, 768, 120, (16392 - 5910) / 2, (9216 - 3765) / 2},
        {320, 200, 96, -555, (3000 - 3765) / 2},  // smaller than the dialog
    };
    for (const auto& c : cases) {
        MemoryPlatform p;
        p.screenWidthPixels = c.width;
        p.screenHeightPixels = c.height;
        p.dpi = c.dpi;
        p.whileShown["frmCindrelSetup"].push_back([&](MemoryForm& f) {
            EXPECT_EQ(f.left(), c.left) << c.width;
            EXPECT_EQ(f.top(), c.top) << c.height;
        });
        showSetupDialog(p);
    }
}

}  // namespace
}  // namespace cindrel
