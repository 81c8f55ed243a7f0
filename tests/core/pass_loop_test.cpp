// The animation over the memory backend: pass lengths, pass numbers, the
// stop, the erase, and what accumulates on the back image.
#include <gtest/gtest.h>

#include <set>

#include "loop_rig.h"
#include "core/startup/startup.h"

namespace cindrel {
namespace {

using namespace memory;

TEST(StraightPass, LengthAndEndOfTheAxisPasses) {
    const struct {
        int mode, steps, endX, endY;  // -1: not fixed by the pass
    } cases[] = {
        {1, 641, 641, -1},  // from x 0, right until beyond 640
        {2, 481, -1, 481},  // from y 0, down until beyond 480
        {3, 620, 0, -1},    // from x 620, left until below 1
        {4, 460, -1, 0},    // from y 460, up until below 1
    };
    for (const auto& c : cases) {
        LoopRig rig(Image(640, 480, kWhite));
        rig.loop->runPass(c.mode);
        EXPECT_EQ(int(rig.platform.presents.size()), c.steps) << "pass " << c.mode;
        if (c.endX >= 0) {
            EXPECT_EQ(rig.loop->BallX, c.endX) << "pass " << c.mode;
        }
        if (c.endY >= 0) {
            EXPECT_EQ(rig.loop->BallY, c.endY) << "pass " << c.mode;
        }
    }
}

TEST(StraightPass, EveryPassEndsOffItsSideAtAnySpeed) {
    for (int speed : {1, 4, 10})
        for (int mode = 1; mode <= 12; ++mode)
            for (std::uint64_t seed : {1u, 2u, 3u}) {
                LoopRig rig(Image(320, 200, kWhite), {1, 1, std::int16_t(speed)}, seed);
                rig.loop->runPass(mode);
                const int x = rig.loop->BallX, y = rig.loop->BallY;
                EXPECT_TRUE(x > 320 || x < 1 || y > 200 || y < 1)
                    << "pass " << mode << " speed " << speed << " ended at " << x << "," << y;
                EXPECT_GE(rig.platform.presents.size(), 1u);
            }
}

// Screens as wide or as tall as the 16-bit range: the position saturates and
// the pass ends, instead of wrapping negative and running for ever.
TEST(StraightPass, EndsOnScreensAsLargeAsThePositionRange) {
    const struct {
        int width, height, mode, speed;
        int endX, endY;  // -1: not fixed by the pass (-3: the step from 32767 below 1)
    } cases[] = {
        {32760, 60, 1, 1, 32761, -1},   // still within the range
        {32760, 60, 1, 10, 32767, -1},  // the step past 32767 saturates, which is beyond the screen
        {32767, 60, 1, 9, 32767, -1},
        {40000, 60, 1, 10, 32767, -1},  // beyond the range: the last position it can address
        {40000, 60, 5, 10, -1, -1},     // diagonal: leaves by the bottom first
        {40000, 60, 3, 10, -3, -1},     // from the far edge, saturated to 32767 at the start
        {60, 32768, 2, 7, -1, 32767},
        {60, 40000, 4, 10, -1, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " pass " +
                     std::to_string(c.mode) + " speed " + std::to_string(c.speed));
        LoopRig rig(Image(c.width, c.height, kWhite), {1, 1, std::int16_t(c.speed)});
        rig.platform.yieldLimit = 100'000;  // an end then: a pass that did not end shows as stopped
        rig.loop->runPass(c.mode);
        EXPECT_EQ(rig.stop, 0) << "the pass did not end by itself";
        if (c.endX != -1) {
            EXPECT_EQ(rig.loop->BallX, c.endX);
        }
        if (c.endY != -1) {
            EXPECT_EQ(rig.loop->BallY, c.endY);
        }
    }
}

TEST(PassNumbers, FollowTheSettings) {
    const struct {
        double sensy, crazy;
        std::set<int> expected;
    } cases[] = {
        {1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0, 1, {13}},
        {0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},  // both off: only an edited store can say so
    };
    for (const auto& c : cases) {
        LoopRig rig(Image(64, 48), {c.sensy, c.crazy, 1});
        std::set<int> seen;
        int previous = 0;
        for (int i = 0; i < 2000; ++i) {
            const int mode = rig.loop->nextPassMode();
            seen.insert(mode);
            // Two passes in a row never share a number, unless CrazyBall alone forces 13.
            if (c.expected.size() > 1) {
                EXPECT_NE(mode, previous);
            }
            previous = mode;
        }
        EXPECT_EQ(seen, c.expected) << "sensy " << c.sensy << " crazy " << c.crazy;
    }
}

TEST(CrazyPass, EndsWhenTheBallLeavesAnySide) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        LoopRig rig(Image(200, 150, kWhite), {0, 1, 9}, seed);
        rig.loop->runPass(13);
        const int x = rig.loop->BallX, y = rig.loop->BallY;
        EXPECT_TRUE(x > 200 || x < 1 || y > 150 || y < 1) << "seed " << seed << ": " << x << "," << y;
    }
}

// A screen wider than the 16-bit range: a position held at 32767 has left
// every pixel it can address, so the pass ends at that step, even while the
// ball is still on the screen's other axis.
TEST(CrazyPass, EndsAtTheStepItsPositionSaturates) {
    int saturatedOnScreen = 0;
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        Recorder* recorder = nullptr;
        LoopRig rig(Image(40000, 40, kWhite), {0, 1, 1}, seed, [&](SaverWindow& window) {
            auto r = std::make_unique<Recorder>(window);
            recorder = r.get();
            return r;
        });
        recorder->loop = rig.loop.get();
        rig.platform.yieldLimit = 100'000;  // an end then: a pass that did not end shows as stopped
        rig.loop->runPass(13);
        ASSERT_EQ(rig.stop, 0) << "seed " << seed << ": the pass did not end by itself";
        const auto& steps = recorder->steps;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const bool saturated = steps[i].x == 32767 || steps[i].y == 32767;
            const bool off = steps[i].x < 1 || steps[i].y < 1 || steps[i].y > 40;
            if (saturated && !off) ++saturatedOnScreen;
            EXPECT_EQ(saturated || off, i + 1 == steps.size())
                << "seed " << seed << " step " << i + 1 << " of " << steps.size() << " at " << steps[i].x << ","
                << steps[i].y;
        }
    }
    EXPECT_GT(saturatedOnScreen, 0) << "no seed held a position at 32767 with the ball on the screen";
}

// Every pixel that changed between two presents lies in one of the second one's
// rectangles, so a backend that shows only those shows the whole picture.
TEST(Presents, CoverEverythingThatChanged) {
    for (int mode : {1, 6, 11, 13})
        for (int speed : {1, 10}) {
            LoopRig rig(Image(120, 90, rgb(90, 140, 200)), {1, 1, std::int16_t(speed)}, 5);
            rig.platform.recordFrames = true;
            rig.loop->runPass(mode);
            rig.loop->erase();  // the final erase shows in the next pass's first present
            rig.loop->runPass(mode == 13 ? 14 : 13);
            const auto& frames = rig.platform.frames;
            Image previous(120, 90, rgb(90, 140, 200));
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const auto& rects = rig.platform.presents[i];
                const auto inside = [&](int x, int y) {
                    for (const Rect& r : rects)
                        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
                    return false;
                };
                for (int y = 0; y < 90; ++y)
                    for (int x = 0; x < 120; ++x)
                        if (frames[i].at(x, y) != previous.at(x, y)) {
                            ASSERT_TRUE(inside(x, y))
                                << "pass " << mode << " speed " << speed << " present " << i << " misses " << x
                                << "," << y;
                        }
                previous = frames[i];
            }
        }
}

TEST(Stop, EndsThePassAfterItsStepAndRunsTheFinalErase) {
    LoopRig rig(Image(640, 480, rgb(30, 60, 90)));
    rig.platform.recordFrames = true;
    rig.platform.script = {{10, ScriptedInput::Kind::Key}};
    rig.loop->run();
    ASSERT_EQ(rig.platform.presents.size(), 10u);
    // The back image after the loop is the last presented frame with the saved
    // background put back at most a pixel off.
    const Image& last = rig.platform.frames.back();
    Image back = rig.window->backImage();
    EXPECT_NE(back, last);
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            Image candidate = last;
            copy(candidate, rig.loop->BallX + dx, rig.loop->BallY + dy, 20, 20, rig.sprites.picBack, 0, 0,
                 Rule::Copy);
            found = found || candidate == back;
        }
    EXPECT_TRUE(found);
}

// The whole program from the argument text: the same seed gives the same run.
MemoryPlatform runSaver(std::uint64_t seed, long long steps, Image desktop) {
    MemoryPlatform p(std::move(desktop));
    p.arguments = "/s";
    p.seed = seed;
    p.yieldLimit = steps;
    startup(p);
    return p;
}

long long count(const Image& image, auto predicate) {
    long long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += predicate(image.at(x, y));
    return n;
}

TEST(SaverRun, SeededRunsRepeatAndAshAndSmearAccumulate) {
    // Vertical stripes of two colours, no black anywhere.
    Image stripes(160, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) stripes.set(x, y, (x / 4) % 2 ? rgb(200, 200, 200) : rgb(60, 120, 220));

    const MemoryPlatform a = runSaver(11, 3000, stripes);
    const MemoryPlatform b = runSaver(11, 3000, stripes);
    EXPECT_EQ(a.presents, b.presents);
    EXPECT_EQ(a.finalFrame, b.finalFrame);
    EXPECT_NE(runSaver(12, 3000, stripes).presents, a.presents);

    const auto changed = [&](const Image& frame) {
        long long n = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) n += frame.at(x, y) != stripes.at(x, y);
        return n;
    };
    const auto black = [](Pixel p) { return p == kBlack; };
    const MemoryPlatform longer = runSaver(11, 60000, stripes);
    EXPECT_GT(count(a.finalFrame, black), 0);
    EXPECT_GT(count(longer.finalFrame, black), 2 * count(a.finalFrame, black));
    EXPECT_GT(changed(a.finalFrame), 0);
    EXPECT_GT(changed(longer.finalFrame), changed(a.finalFrame));
    // The real desktop is never drawn on.
    EXPECT_EQ(longer.desktop, stripes);
}

}  // namespace
}  // namespace cindrel
