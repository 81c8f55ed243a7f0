// The start-up procedure over the memory backend: which switch does what, and
// the screen-saver and cursor switches around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dialogs/forms.h"
#include "platform/memory/memory_platform.h"
#include "core/startup/startup.h"

namespace cindrel {
namespace {

using namespace memory;

TEST(Startup, DispatchOnTheFirstTwoCharacters) {
    const struct {
        const char* arguments;
        bool runs;
        bool password;
    } cases[] = {
        {"/s", true, false}, {"/S", true, false}, {"/S 123", true, false}, {"/sabc", true, false},
        {"/a", false, true}, {"/A 99", false, true},
        {"/p", false, false}, {"/p 123", false, false}, {"/P:55", false, false},
        {"/c:1234", false, false}, {"/C", false, false}, {"/c 99", false, false},
        {"", false, false}, {"-s", false, false}, {"s", false, false}, {"/", false, false},
        {" /s", false, false}, {"/x", false, false},
    };
    for (const auto& c : cases) {
        for (const bool activeAtStart : {true, false}) {
            SCOPED_TRACE(std::string("\"") + c.arguments + "\", activation " + (activeAtStart ? "on" : "off"));
            MemoryPlatform p(Image(64, 48, kWhite));
            p.arguments = c.arguments;
            p.active = activeAtStart;
            p.script = {{3, ScriptedInput::Kind::Key}};
            EXPECT_EQ(startup(p), 0);

            EXPECT_EQ(p.saverShown, c.runs);
            ASSERT_FALSE(p.activeCalls.empty());
            EXPECT_FALSE(p.activeCalls.front());  // off at every start
            // A run switches activation on; every other path puts back what it found.
            EXPECT_EQ(p.active, c.runs ? true : activeAtStart);
            EXPECT_EQ(p.cursorCount, 0);
            if (c.password) {
                ASSERT_EQ(p.messages.size(), 1u);
                EXPECT_EQ(p.messages[0].text, "Cindrel Screen saver does not have a password facility.");
                EXPECT_EQ(p.messages[0].style, 64);
                EXPECT_EQ(p.messages[0].title, "Cindrel Setup");
            } else {
                EXPECT_TRUE(p.messages.empty());
            }
            if (!c.runs) {
                EXPECT_TRUE(p.presents.empty());
            }
            EXPECT_TRUE(p.writes.empty());
        }
    }
}

// Where the platform's convention says so (Windows' Configure command), an
// empty argument text opens the settings dialog as /c does; every other text
// keeps its meaning, and without that convention an empty text does nothing.
TEST(Startup, EmptyArgumentTextConfiguresOnlyWhereThePlatformSaysSo) {
    const struct {
        const char* arguments;
        bool emptyConfigures;
        bool configures;
    } cases[] = {
        {"", true, true},      {"", false, false},     {"/c", true, true},   {"/c", false, true},
        {" ", true, false},    {"\"\"", true, false},  {"-s", true, false},  {"/p 12", true, false},
        {"c", true, false},    {"/x", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.arguments + "\", empty configures: " + (c.emptyConfigures ? "yes" : "no"));
        MemoryPlatform p(Image(64, 48, kWhite));
        p.arguments = c.arguments;
        p.emptyConfigures = c.emptyConfigures;
        p.active = true;
        p.whileShown["frmCindrelSetup"].push_back([](MemoryForm& f) { f.click(setup::cmdOk); });
        EXPECT_EQ(startup(p), 0);
        EXPECT_EQ(p.shownForms, c.configures ? std::vector<std::string>{"frmCindrelSetup"} : std::vector<std::string>{});
        // OK stores the three settings, and configuring leaves activation as found.
        EXPECT_EQ(p.writes.size(), c.configures ? 3u : 0u);
        EXPECT_TRUE(p.active);
        EXPECT_FALSE(p.saverShown);
    }
}

TEST(Startup, RunHidesTheCursorWhileTheWindowShowsAndRestoresEverything) {
    MemoryPlatform p(Image(64, 48, kWhite));
    p.arguments = "/s";
    p.cursorCount = 0;
    p.script = {{2, ScriptedInput::Kind::Click}};
    startup(p);
    EXPECT_EQ(p.cursorAtSaverShow, -1);
    EXPECT_EQ(p.cursorCount, 0);
    EXPECT_EQ(p.activeCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(p.presents.size(), 2u);  // stopped after the step of the click
}

// However a run ends, the cursor and activation come back; only a window that
// could not hold the input makes the exit status 1.
TEST(Startup, HowARunEndsDecidesTheStatusNotWhatIsPutBack) {
    using Kind = ScriptedInput::Kind;
    const struct {
        const char* name;
        bool anotherSaver;
        std::vector<ScriptedInput> script;
        int status;
        bool shown;
        std::size_t presents;
    } cases[] = {
        {"a key", false, {{2, Kind::Key}}, 0, true, 2},
        // A monitor plugged in, taken away or turned: as a key, no line.
        {"the monitors changed", false, {{2, Kind::Layout}}, 0, true, 2},
        {"the monitors changed at the first step", false, {{1, Kind::Layout}}, 0, true, 1},
        {"input lost at the first step", false, {{1, Kind::InputLost}}, 1, true, 1},
        {"input lost after a click", false, {{2, Kind::Click}, {2, Kind::InputLost}}, 1, true, 2},
        {"a key, then input lost in the same step", false, {{3, Kind::Key}, {3, Kind::InputLost}}, 1, true, 3},
        {"another saver already showing", true, {{1, Kind::InputLost}}, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPlatform p(Image(64, 48, kWhite));
        p.arguments = "/s";
        p.anotherSaverShowing = c.anotherSaver;
        p.script = c.script;
        EXPECT_EQ(startup(p), c.status);
        EXPECT_EQ(p.saverShown, c.shown);
        EXPECT_EQ(p.presents.size(), c.presents);
        EXPECT_EQ(p.cursorCount, 0);
        EXPECT_EQ(p.activeCalls, (std::vector<bool>{false, true}));
    }
}

}  // namespace
}  // namespace cindrel
