// What stops the saver: keys, clicks, mouse moves of more than five pixels and
// a change of the monitors.
#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"
#include "core/startup/startup.h"

namespace cindrel {
namespace {

using namespace memory;

using Kind = ScriptedInput::Kind;

// Runs "/s" with the pointer resting at (100, 100) and returns how many steps
// were drawn before the saver ended (the yield limit when nothing stopped it).
std::size_t stepsUntilStop(std::vector<ScriptedInput> script,
                           std::optional<std::pair<int, int>> pointer = std::pair{100, 100}) {
    MemoryPlatform p(Image(640, 480, kWhite));
    p.arguments = "/s";
    p.pointer = pointer;
    p.script = std::move(script);
    p.yieldLimit = 400;
    startup(p);
    return p.presents.size();
}

TEST(SaverInput, KeysClicksAndMovesBeyondFivePixelsStopWithinOneStep) {
    const struct {
        int x, y;
        bool stops;
    } moves[] = {
        {105, 100, false}, {95, 100, false}, {100, 105, false}, {100, 95, false}, {105, 95, false},
        {106, 100, true},  {94, 100, true},  {100, 106, true},  {100, 94, true},  {110, 110, true},
    };
    for (const auto& m : moves)
        EXPECT_EQ(stepsUntilStop({{20, Kind::Move, m.x, m.y}}), m.stops ? 20u : 400u) << m.x << "," << m.y;

    EXPECT_EQ(stepsUntilStop({{7, Kind::Key}}), 7u);
    EXPECT_EQ(stepsUntilStop({{7, Kind::Click}}), 7u);
    EXPECT_EQ(stepsUntilStop({{7, Kind::Layout}}), 7u);
    EXPECT_EQ(stepsUntilStop({{1, Kind::Key}}), 1u);
    // Two stops in a row behave like one.
    EXPECT_EQ(stepsUntilStop({{7, Kind::Key}, {7, Kind::Click}}), 7u);
    // Small moves stay small relative to the first position, not the last.
    EXPECT_EQ(stepsUntilStop({{5, Kind::Move, 104, 100}, {6, Kind::Move, 108, 100}}), 6u);
}

TEST(SaverInput, TheFirstMoveOnlyAnchors) {
    // No pointer report at show: the first move anchors wherever it is.
    EXPECT_EQ(stepsUntilStop({{3, Kind::Move, 300, 300}, {9, Kind::Move, 305, 295}}, std::nullopt), 400u);
    EXPECT_EQ(stepsUntilStop({{3, Kind::Move, 300, 300}, {9, Kind::Move, 306, 300}}, std::nullopt), 9u);
    // A pointer resting at (0, 0) counts as no anchor: the next move anchors.
    EXPECT_EQ(stepsUntilStop({{9, Kind::Move, 50, 50}, {12, Kind::Move, 57, 50}}, std::pair{0, 0}), 12u);
}

}  // namespace
}  // namespace cindrel
