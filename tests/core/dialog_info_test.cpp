// frmAbout and frmTech over the memory backend: reached from the settings
// dialog, centred, closed only as their buttons say, and the cursor's display
// count left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dialogs/dialogs.h"
#include "core/dialogs/forms.h"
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
        EXPECT_TRUE(f.isOpen());
        // It draws no close box, but a window manager may offer one: it is OK.
        f.pressCloseBox();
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

// Centred on the primary monitor's work area, in the desktop's coordinates,
// whatever lies left of or above that monitor; never starting outside it.
TEST(InfoDialogs, CentringOnThePrimaryMonitorsWorkArea) {
    const struct {
        Rect area;  // pixels
        int dpi;
        int left, top;  // of the settings dialog, twips
    } cases[] = {
        {{0, 0, 1920, 1080}, 96, (28800 - 5910) / 2, (16200 - 3765) / 2},
        {{0, 0, 1366, 768}, 120, (16392 - 5910) / 2, (9216 - 3765) / 2},
        {{0, 0, 320, 200}, 96, 0, 0},  // smaller than the dialog
        {{1920, 0, 1920, 1040}, 96, 28800 + (28800 - 5910) / 2, (15600 - 3765) / 2},  // primary on the right
        {{0, 30, 1920, 1050}, 144, (19200 - 5910) / 2, 300 + (10500 - 3765) / 2},    // a panel along the top
        {{-1280, -1024, 1280, 984}, 96, -19200 + (19200 - 5910) / 2, -15360 + (14760 - 3765) / 2},
        {{2560, 0, 300, 700}, 96, 38400, (10500 - 3765) / 2},  // too narrow: at its left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.x << "," << c.area.y << " " << c.area.width << "x"
                                        << c.area.height << " at " << c.dpi);
        MemoryPlatform p;
        p.workAreaPixels = c.area;
        p.dpi = c.dpi;
        p.whileShown["frmCindrelSetup"].push_back([&](MemoryForm& f) {
            EXPECT_EQ(f.left(), c.left);
            EXPECT_EQ(f.top(), c.top);
            f.click(setup::cmdAbout);
            f.click(setup::cmdCancel);
        });
        // The information dialogs go through the same centring.
        p.whileShown["frmAbout"].push_back([&](MemoryForm& f) {
            EXPECT_EQ(f.left(), pixelsToTwips(c.area.x, c.dpi) +
                                    std::max(0, (pixelsToTwips(c.area.width, c.dpi) - 6615) / 2));
            f.click(about::cmdAboutOK);
        });
        showSetupDialog(p);
        EXPECT_EQ(p.shownForms.size(), 2u);
    }
}

}  // namespace
}  // namespace cindrel
