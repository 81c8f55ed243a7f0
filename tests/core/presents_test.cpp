// What each step presents: the rectangle it erased and the one it drew, no
// more, and apart when they lie apart (the final erase of a pass and the
// first ball of the next one at opposite sides of the screen).
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "loop_rig.h"

namespace cindrel {
namespace {

using namespace memory;

struct Steps {
    Steps(int width, int height, std::int16_t speed, std::uint64_t seed)
        : rig(Image(width, height, rgb(90, 140, 200)), {1, 1, speed}, seed, [this](SaverWindow& window) {
              auto r = std::make_unique<Recorder>(window);
              recorder = r.get();
              return r;
          }) {
        recorder->loop = rig.loop.get();
    }
    Rect screen() const { return {0, 0, rig.platform.desktop.width(), rig.platform.desktop.height()}; }
    Recorder* recorder = nullptr;  // before the rig, which sets it
    LoopRig rig;
};

// Checks step i against the ball's positions: the drawn rectangle is the ball
// where it is now, the erased one where it was, up to a pixel off either way.
void expectErasedAndDrawn(const Steps& run, std::size_t i, bool erasedExpected, const char* what) {
    const auto& step = run.recorder->steps[i];
    const Rect drawn = intersect({step.x, step.y, 20, 20}, run.screen());
    std::vector<Rect> erasedCandidates;
    if (erasedExpected) {
        const auto& before = run.recorder->steps[i - 1];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                erasedCandidates.push_back(intersect({before.x + dx, before.y + dy, 20, 20}, run.screen()));
    } else {
        erasedCandidates.push_back({});
    }
    bool matched = false;
    for (const Rect& erased : erasedCandidates) {
        std::vector<std::vector<Rect>> allowed;
        std::vector<Rect> apart;
        for (const Rect& r : {erased, drawn})
            if (!r.empty()) apart.push_back(r);
        allowed.push_back(apart);
        // Overlapping much, they may go as their union, when it is no larger than both.
        if (apart.size() == 2 && unite(erased, drawn).area() <= erased.area() + drawn.area())
            allowed.push_back({unite(erased, drawn)});
        for (const auto& a : allowed) matched = matched || a == step.rects;
    }
    long long pixels = 0;
    for (const Rect& r : step.rects) pixels += r.area();
    EXPECT_TRUE(matched) << what << ": step " << i << " presents " << step.rects.size() << " rectangles, first "
                         << step.rects[0].x << "," << step.rects[0].y << " " << step.rects[0].width << "x"
                         << step.rects[0].height << ", ball at " << step.x << "," << step.y;
    EXPECT_LE(pixels, 2 * 20 * 20) << what << ": step " << i;
}

TEST(Presents, EachStepShowsTheErasedAndTheDrawnRectanglesOnly) {
    const struct {
        int first, second;
        std::int16_t speed;
    } cases[] = {
        {1, 3, 1},    // along the axes
        {5, 10, 9},   // diagonals, fast: the two rectangles overlap only a little
        {13, 14, 9},  // random jumps, far apart
        {12, 13, 4},
    };
    for (const auto& c : cases)
        for (std::uint64_t seed : {3u, 8u}) {
            Steps run(200, 150, c.speed, seed);
            run.rig.loop->runPass(c.first);
            run.rig.loop->erase();
            run.rig.loop->runPass(c.second);
            const std::string what = "passes " + std::to_string(c.first) + ", " + std::to_string(c.second) +
                                     " speed " + std::to_string(c.speed) + " seed " + std::to_string(seed);
            for (std::size_t i = 0; i < run.recorder->steps.size(); ++i)
                expectErasedAndDrawn(run, i, i > 0, what.c_str());
        }
}

TEST(Presents, APassBoundaryShowsTheFinalEraseAndTheFirstBallApart) {
    // Pass 3 ends at the left edge; pass 4 starts at the bottom, mostly far from it.
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        Steps run(400, 300, 4, seed);
        run.rig.loop->runPass(3);
        const std::size_t boundary = run.recorder->steps.size();
        const auto end = run.recorder->steps.back();
        run.rig.loop->erase();
        run.rig.loop->runPass(4);
        const auto& first = run.recorder->steps[boundary];
        const Rect erased = intersect({end.x - 1, end.y - 1, 22, 22}, run.screen());
        const Rect drawn = intersect({first.x, first.y, 20, 20}, run.screen());
        ASSERT_FALSE(erased.empty());
        if (!intersect(erased, drawn).empty()) continue;
        ASSERT_EQ(first.rects.size(), 2u) << "seed " << seed;
        EXPECT_EQ(first.rects[1], drawn) << "seed " << seed;
        EXPECT_EQ(first.rects[0].area(), intersect(first.rects[0], erased).area()) << "seed " << seed;
        EXPECT_LE(first.rects[0].area(), 20 * 20) << "seed " << seed;
    }
}

}  // namespace
}  // namespace cindrel
