// The Linux command line and the xscreensaver hack's run over the memory
// backend: what each argument list asks for, how options meet the stored
// settings, and what a hack leaves alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "core/settings/settings.h"
#include "core/startup/command_line.h"
#include "core/startup/startup.h"

namespace cindrel {
namespace {

using namespace memory;
using Action = Invocation::Action;

TEST(CommandLine, WhatEachArgumentListAsksFor) {
    const std::optional<std::uint32_t> root;
    const struct {
        std::vector<std::string> arguments;
        const char* environment;  // XSCREENSAVER_WINDOW, or null when unset
        Action action;
        std::optional<std::uint32_t> window = {};
        std::string switchText = {};
    } cases[] = {
        {{}, nullptr, Action::NoArgument},
        // The Windows switches keep their rules, whatever the environment says.
        {{"/s"}, nullptr, Action::Switch, root, "/s"},
        {{"/c:1234"}, "0x42", Action::Switch, root, "/c:1234"},
        {{"/p", "123"}, nullptr, Action::Switch, root, "/p 123"},
        {{"-s"}, nullptr, Action::Switch, root, "-s"},
        {{"s"}, nullptr, Action::Switch, root, "s"},
        {{"-x", "12"}, nullptr, Action::Switch, root, "-x 12"},
        {{"--help"}, nullptr, Action::Help}, {{"-h"}, nullptr, Action::Help}, {{"-help"}, nullptr, Action::Help},
        {{"--root", "--help"}, nullptr, Action::Help},
        {{"--version"}, nullptr, Action::Version}, {{"-version"}, "0x42", Action::Version},
        {{"--add-to-xscreensaver"}, nullptr, Action::AddToXscreensaver},
        {{"--add-to-xscreensaver"}, "0x42", Action::AddToXscreensaver},
        {{"--add-to-xscreensaver", "--root"}, nullptr, Action::Error},
        {{"--root", "--add-to-xscreensaver"}, nullptr, Action::Error},
        {{"--remove-from-xscreensaver"}, "0x42", Action::RemoveFromXscreensaver},
        {{"-remove-from-xscreensaver"}, nullptr, Action::RemoveFromXscreensaver},
        {{"--remove-from-xscreensaver", "--root"}, nullptr, Action::Error},
        {{"--grant"}, nullptr, Action::Grant}, {{"-grant"}, nullptr, Action::Grant},
        {{"--grant", "/s"}, nullptr, Action::Error}, {{"--grant=yes"}, nullptr, Action::Error},
        // Hack mode: --window-id, else the daemon's variable, else the root.
        {{"--root"}, nullptr, Action::Hack, root},
        {{"-root"}, nullptr, Action::Hack, root},
        {{"--root"}, "0x1a00003", Action::Hack, 0x1a00003u},
        {{}, "0x1a00003", Action::Hack, 0x1a00003u},
        {{}, "", Action::NoArgument},
        {{"--window-id", "0x2e00007"}, "0x1a00003", Action::Hack, 0x2e00007u},
        {{"-window-id", "4194311"}, nullptr, Action::Hack, 4194311u},
        {{"--window-id=0X2E"}, nullptr, Action::Hack, 0x2eu},
        {{"--root", "--window-id", "0x99", "--speed", "4", "--no-crazy"}, nullptr, Action::Hack, 0x99u},
        {{"--speed", "3"}, "0x42", Action::Hack, 0x42u},
        // What exits 2 with one line.
        {{"--bogus"}, nullptr, Action::Error},
        // A word after one dash is an option too: Qt's and X's are not ours.
        {{"-bogus"}, nullptr, Action::Error},
        {{"-display", ":0", "/s"}, nullptr, Action::Error},
        {{"-platform", "offscreen"}, nullptr, Action::Error},
        {{"--root", "--speed", "fast"}, nullptr, Action::Error},
        {{"--root", "--speed", "5x"}, nullptr, Action::Error},
        {{"--root", "--speed="}, nullptr, Action::Error},
        {{"--root", "--bogus"}, nullptr, Action::Error},
        {{"--root", "-x"}, nullptr, Action::Error},
        {{"--root", "extra"}, nullptr, Action::Error},
        {{"--root", "--speed"}, nullptr, Action::Error},
        {{"--window-id"}, nullptr, Action::Error},
        {{"--root=1"}, nullptr, Action::Error},
        {{"--speed", "3"}, nullptr, Action::Error},  // options without a window to draw into
        {{"--no-sensy"}, nullptr, Action::Error},
        {{"--window-id", "zz"}, nullptr, Action::Error},
        {{"--window-id", "0"}, nullptr, Action::Error},
        {{"--window-id", "0x"}, nullptr, Action::Error},
        {{"--window-id", "0x100000000"}, nullptr, Action::Error},
        {{"--window-id", "12a"}, nullptr, Action::Error},
        {{"--root"}, "garbage", Action::Error},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& a : c.arguments) trace += a + " ";
        SCOPED_TRACE(trace + "| " + (c.environment ? c.environment : "(unset)"));
        const std::optional<std::string_view> environment =
            c.environment ? std::optional<std::string_view>(c.environment) : std::nullopt;
        const Invocation i = parseInvocation(c.arguments, environment);
        EXPECT_EQ(i.action, c.action);
        if (c.action == Action::Hack) {
            EXPECT_EQ(i.window, c.window);
        }
        if (c.action == Action::Switch) {
            EXPECT_EQ(i.switchText, c.switchText);
        }
        // One line for standard error, and never for anything else.
        EXPECT_EQ(i.error.empty(), c.action != Action::Error) << i.error;
        EXPECT_EQ(i.error.find('\n'), std::string::npos);
    }
}

TEST(CommandLine, HackOptionsTakeTheStoredSpeedsRulesAndTheLastWordWins) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::int16_t> speed;
        std::optional<bool> sensy, crazy;
    } cases[] = {
        {{"--root"}, {}, {}, {}},
        {{"--root", "--speed", "5"}, 5, {}, {}},
        {{"--root", "-speed", "10"}, 10, {}, {}},
        {{"--root", "--speed=12"}, 9, {}, {}},
        {{"--root", "--speed", "0"}, 1, {}, {}},
        {{"--root", "--speed", "-3"}, 1, {}, {}},
        {{"--root", "--speed", "3.5"}, 4, {}, {}},
        {{"--root", "--speed", "1e1"}, 10, {}, {}},
        {{"--root", "--speed", "2", "--speed", "7"}, 7, {}, {}},
        {{"--root", "--sensy", "--no-crazy"}, {}, true, false},
        {{"--root", "--no-sensy", "--crazy"}, {}, false, true},
        {{"--root", "--no-sensy", "--sensy"}, {}, true, {}},
        {{"--root", "-no-sensy", "-no-crazy"}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Invocation i = parseInvocation(c.arguments, std::nullopt);
        ASSERT_EQ(i.action, Action::Hack) << i.error;
        EXPECT_EQ(i.overrides.speed, c.speed);
        EXPECT_EQ(i.overrides.sensy, c.sensy);
        EXPECT_EQ(i.overrides.crazy, c.crazy);
    }
}

// The dialogs program shows /c and /a, however spelled, and refuses the rest;
// the program hands it exactly those.
TEST(CommandLine, OnlyTheDialogsSwitchesAreTheDialogsPrograms) {
    // The rows pair near misses: "/cx" still counts as the dialogs' switch while "-c" doesn't, and
    // "/c" stays theirs even when a daemon window is set. No argument with a daemon window is a
    // hack run, so no dialog.
    const struct {
        std::vector<std::string> arguments;
        bool daemonWindow;
        bool dialogs;
    } cases[] = {
        {{"/c"}, false, true},        {{"/C:1234"}, false, true},   {{"/a", "extra"}, false, true},
        {{"/cx"}, false, true},       {{"/c"}, true, true},         {{"/s"}, false, false},
        {{"/p", "42"}, false, false}, {{"/x"}, false, false},       {{"-c"}, false, false},
        {{}, false, false},           {{}, true, false},            {{"--root"}, false, false},
        {{"--help"}, false, false},   {{"--bogus"}, false, false},
    };
    for (const auto& c : cases) {
        // front() on an empty list is undefined, and two rows have no arguments.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const Invocation i =
            parseInvocation(c.arguments, c.daemonWindow ? std::optional<std::string_view>("0x400001") : std::nullopt);
        EXPECT_EQ(showsDialogs(i), c.dialogs);
    }
}

TEST(CommandLine, UsageNamesEverySwitchOptionAndTheSettingsFileInATerminalsWidth) {
    const std::string usage = usageText();
    for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
    for (const char* word : {"/s", "/c", "/a", "/p", "--root", "--window-id ID", "--speed N", "--sensy",
                             "--no-sensy", "--crazy", "--no-crazy", "--help", "-h", "--version",
                             "XSCREENSAVER_WINDOW", "cindrel/vbCheck.ini", "ColorE", "--add-to-xscreensaver", "--grant",
                             "--idle [MINUTES]", "enable --now cindrel-idle", "~/.config/autostart"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(usage.back(), '\n');
}

TEST(SaverOverrides, AnOptionWinsOverTheStoredSetting) {
    const struct {
        // Mind the member order: the stored texts and the expected settings go sensy, crazy,
        // speed, but the options go speed, sensy, crazy. So {{}, true, false} over "0", "1", "7"
        // leaves the speed alone and gives {1, 0, 7}.
        const char *sensy, *crazy, *speed;  // stored; null = missing
        SaverOverrides options;
        SaverSettings expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, {}, {1, 1, 1}},
        {"0", "1", "7", {}, {0, 1, 7}},
        {"0", "1", "7", {3, {}, {}}, {0, 1, 3}},
        {"0", "1", "7", {{}, true, false}, {1, 0, 7}},
        {"1", "1", "2", {10, false, false}, {0, 0, 10}},
        {"1", "0", "12", {{}, {}, true}, {1, 1, 9}},
        {"2.5", "0", "3", {{}, false, {}}, {0, 0, 3}},
        // A speed the options never make still gets the stored speed's clamp.
        {nullptr, nullptr, nullptr, {std::int16_t(-4), {}, {}}, {1, 1, 1}},
        {nullptr, nullptr, nullptr, {std::int16_t(300), {}, {}}, {1, 1, 9}},
    };
    for (const auto& c : cases) {
        // A fresh platform for each row, so a null text really means a missing key and not one
        // left by the row before.
        MemoryPlatform p;
        if (c.sensy) p.putSetting(keys::kSensy, c.sensy);
        if (c.crazy) p.putSetting(keys::kCrazy, c.crazy);
        if (c.speed) p.putSetting(keys::kSpeed, c.speed);
        // The limits apply on both sides of the merge: a stored "12" reads as 9, and an override
        // of 300 that never went through the parser also becomes 9, while an override of 10 stays
        // 10.
        const SaverSettings s = applyOverrides(readSaverSettings(p), c.options);
        EXPECT_EQ(s.sensy, c.expected.sensy);
        EXPECT_EQ(s.crazy, c.expected.crazy);
        EXPECT_EQ(s.speed, c.expected.speed);
    }
}

// A seeded hack run over stored settings and options, ended from outside.
MemoryPlatform runHackWith(std::vector<std::pair<std::string_view, std::string_view>> stored,
                           const SaverOverrides& options, std::vector<ScriptedInput> script = {},
                           long long steps = 1500) {
    // Picture, seed and step count must match those of the saver built by hand in the next test,
    // or their presents can't be compared.
    MemoryPlatform p(Image(96, 64, rgb(30, 140, 90)));
    for (const auto& [key, text] : stored) p.putSetting(key, text);
    p.seed = 5;
    p.script = std::move(script);
    // Ends the run from outside; input doesn't end a hack, so without a limit or a scripted End
    // this call would not return.
    p.yieldLimit = steps;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a platform can't do.
    EXPECT_EQ(runHack(p, options), 0);
    return p;
}

TEST(HackRun, TheCommandLineAloneDecidesOverTheDefaultsNotTheStore) {
    // What the host's settings show is what runs: a store of "/c"'s says nothing.
    const MemoryPlatform defaults = runHackWith({}, {});
    // Every stored value differs from the defaults of 1, 1 and 1, so reading any of them could
    // change the run.
    const MemoryPlatform overStore =
        runHackWith({{keys::kSpeed, "8"}, {keys::kCrazy, "0"}, {keys::kSensy, "0"}}, {});
    EXPECT_EQ(overStore.presents, defaults.presents);
    EXPECT_EQ(overStore.finalFrame, defaults.finalFrame);

    // An option against a store that says the opposite: the option's run is a
    // saver run over a store holding what the option says.
    const MemoryPlatform fromOptions = runHackWith({{keys::kSpeed, "2"}, {keys::kCrazy, "1"}}, {8, {}, false});
    // The counterpart of the options {8, {}, false}: speed 8 and crazy 0 are stored, and sensy is
    // left missing so that it takes its default, as the empty option does.
    MemoryPlatform saver(Image(96, 64, rgb(30, 140, 90)));
    saver.putSetting(keys::kSpeed, "8");
    saver.putSetting(keys::kCrazy, "0");
    saver.arguments = "/s";
    saver.seed = 5;
    saver.pointer.reset();
    saver.yieldLimit = 1500;
    EXPECT_EQ(startup(saver), 0);
    EXPECT_EQ(fromOptions.presents, saver.presents);
    // Keeps the equality above from being hollow: these settings do change the run, so ignored
    // options would show.
    EXPECT_NE(fromOptions.presents, defaults.presents);

    // Both families off: straight passes only, as a store holding 0 and 0 makes a saver run.
    const MemoryPlatform options00 = runHackWith({}, {{}, false, false});
    // With crazy off, sensy on or off gives the same passes, because both settings off falls back
    // to the straight ones.
    EXPECT_EQ(options00.presents, runHackWith({}, {{}, true, false}).presents);
    EXPECT_NE(options00.presents, defaults.presents);
    // Options are for this run only.
    EXPECT_TRUE(fromOptions.writes.empty());
}

TEST(HackRun, InputDoesNotStopItAndNothingOfTheDaemonsIsTouched) {
    const std::vector<ScriptedInput> input = {
        {2, ScriptedInput::Kind::Key}, {3, ScriptedInput::Kind::Click},
        {4, ScriptedInput::Kind::Move, 300, 300}, {5, ScriptedInput::Kind::Move, 0, 0},
        {6, ScriptedInput::Kind::Move, 50, 2},
        // The daemon's window follows the screens; the hack draws on.
        {7, ScriptedInput::Kind::Layout}};
    const MemoryPlatform p = runHackWith({}, {}, input, 400);
    EXPECT_EQ(p.yields, 400);
    EXPECT_EQ(p.presents.size(), 400u);
    EXPECT_TRUE(p.activeCalls.empty());
    EXPECT_TRUE(p.active);
    EXPECT_EQ(p.cursorAtSaverShow, 0);
    EXPECT_EQ(p.cursorCount, 0);
}

TEST(HackRun, AnEndAskedFromOutsideStopsItAfterThatStep) {
    // The first step is included as the edge case, and all three lie far below the default limit
    // of 1500, so it's the scripted End that stops the run.
    for (const int at : {1, 2, 37}) {
        const MemoryPlatform p = runHackWith({}, {}, {{at, ScriptedInput::Kind::End}});
        EXPECT_EQ(p.yields, at);
        // The step of that yield is the last one shown.
        EXPECT_EQ(p.presents.size(), std::size_t(at));
    }
    // In the saver's own run an end stops it as a key does.
    MemoryPlatform saver(Image(96, 64, kWhite));
    saver.arguments = "/s";
    saver.script = {{4, ScriptedInput::Kind::End}};
    EXPECT_EQ(startup(saver), 0);
    EXPECT_EQ(saver.yields, 4);
}

// An argument of any length stays a short line: its first 60 characters, quoted.
TEST(CommandLine, ErrorLinesShowAHugeArgumentShortened) {
    // Both strings are declared before the table because its rows refer to them without copying:
    // named is a reference and the environment row holds huge's own buffer.
    const std::string huge(130 * 1024, 'q'), option = "--" + huge;
    // The arguments | XSCREENSAVER_WINDOW | the argument the line names
    const struct {
        std::vector<std::string> arguments;
        const char* environment;
        const std::string& named;
    } cases[] = {
        {{option}, nullptr, option},
        {{"--root", huge}, nullptr, huge},
        {{"--window-id", huge}, nullptr, huge},
        {{"--window-id=" + huge}, nullptr, huge},
        {{"--root"}, huge.c_str(), huge},
    };
    for (const auto& c : cases) {
        const std::optional<std::string_view> environment =
            c.environment ? std::optional<std::string_view>(c.environment) : std::nullopt;
        const Invocation i = parseInvocation(c.arguments, environment);
        ASSERT_EQ(i.action, Action::Error);
        // The cut counts the dashes of an option: for "--qqq…" the quoted part is two dashes and
        // 58 letters. For "--window-id=" only the value is quoted, not the option's name.
        EXPECT_NE(i.error.find("\"" + c.named.substr(0, 60) + "\u2026\""), std::string::npos) << i.error.substr(0, 200);
        // The quoted part takes 65 bytes in UTF-8: 60 characters, two quotes and three bytes of
        // ellipsis. That leaves at most 94 for the wording around it.
        EXPECT_LT(i.error.size(), 160u) << i.error.substr(0, 200);
    }
}

}  // namespace
}  // namespace cindrel


namespace cindrel {
namespace {

// --idle and its minutes: alone on the line, whole minutes in range.
TEST(CommandLine, IdleTakesWholeMinutesAlone) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<int> minutes;  // none: refused with status 2
    } cases[] = {
        {{"--idle"}, kDefaultIdleMinutes},
        {{"--idle", "3"}, 3},
        {{"-idle", "1"}, 1},
        {{"--idle=1440"}, 1440},
        {{"--idle", "1441"}, {}},
        {{"--idle", "0"}, {}},
        {{"--idle", "-5"}, {}},
        {{"--idle", "2.5"}, {}},
        {{"--idle", "five"}, {}},
        {{"--idle="}, {}},
        {{"--idle", "5", "6"}, {}},
        {{"--idle=5", "6"}, {}},
        {{"--root", "--idle"}, {}},
        {{"--idle", "--root"}, {}},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& a : c.arguments) trace += a + " ";
        SCOPED_TRACE(trace);
        const Invocation i = parseInvocation(c.arguments, std::nullopt);
        if (!c.minutes) {
            EXPECT_EQ(i.action, Invocation::Action::Error);
            continue;
        }
        ASSERT_EQ(i.action, Invocation::Action::Idle) << i.error;
        EXPECT_EQ(i.idleMinutes, *c.minutes);
    }
}

}  // namespace
}  // namespace cindrel
