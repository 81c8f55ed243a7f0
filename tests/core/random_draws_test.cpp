// The order and use of every random draw. A second generator with the run's
// seed is the oracle: from its draws, taken in the order the behaviour fixes,
// the test predicts each pass number, start, jump and erase jitter, and checks
// the back image at every yield and present of the loop. One seed must give
// one run on every backend, so any other order, or a draw too many or too few,
// is a fault.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <set>

#include "platform/platform.h"
#include "core/saver/pass_loop.h"
#include "core/saver/random.h"
#include "core/saver/sprites.h"
#include "core/settings/conversions.h"

namespace cindrel {
namespace {

// A saver window that hands every yield and present to the test.
struct ProbeWindow final : SaverWindow {
    explicit ProbeWindow(Image desktop) : back(std::move(desktop)) {}
    void coverScreen() override {}
    Image& backImage() override { return back; }
    void snapshotDesktop() override {}
    void show() override {}
    void present(std::span<const Rect> changed) override { onPresent(changed); }
    void yield() override { onYield(); }

    Image back;
    std::function<void(std::span<const Rect>)> onPresent;
    std::function<void()> onYield;
};

// Distinct pixels everywhere, so a copy put back one pixel off never matches
// the copy put back where it belongs.
Image numbered(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.set(x, y, rgb(std::uint8_t(x * 3), std::uint8_t(y * 5), std::uint8_t(x ^ y)));
    return image;
}

// Where a straight pass starts on one axis of size D, for a draw r:
// '0' at 0, 'A' Nearest(r (D - 20)), 'F' Nearest(D - 20), 'P' Nearest(Int((D - 39) r + 20)).
struct StraightPass {
    char x, y;
    int dx, dy;
};
constexpr StraightPass kPasses[13] = {
    {},
    {'0', 'A', +1, 0},  {'A', '0', 0, +1},   {'F', 'A', -1, 0},   {'A', 'F', 0, -1},
    {'0', 'A', +1, +1}, {'0', 'P', +1, -1},  {'P', '0', +1, +1},  {'P', '0', -1, +1},
    {'F', 'P', -1, +1}, {'F', 'P', -1, -1},  {'P', 'F', -1, -1},  {'P', 'F', +1, -1},
};

std::int16_t straightStart(char how, float size, Random& oracle) {
    switch (how) {
        case 'A': return nearest16(oracle.next() * (size - 20));
        case 'F': return nearest16(size - 20);
        case 'P': return nearest16(floorWhole((size - 20 - 20 + 1) * oracle.next() + 20));
        default: return 0;
    }
}

// Follows a whole run of the pass loop with the oracle, step by step.
class Follower {
public:
    Follower(Image desktop, SaverSettings settings, std::uint64_t seed, long long stopAtYield)
        : window_(std::move(desktop)),
          settings_(settings),
          random_(seed),
          oracle_(seed),
          expected_(window_.back),
          stopAt_(stopAtYield),
          loop_(window_, sprites_, random_, settings_, stop_) {
        window_.onYield = [this] { yielded(); };
        window_.onPresent = [this](std::span<const Rect>) { presented(); };
    }

    void run() {
        loop_.run();
        if (testing::Test::HasFailure()) return;
        ASSERT_TRUE(stopping_) << "the loop ended before the stop";
        EXPECT_FALSE(passGoesOn_) << "pass " << mode_ << " ended early, at " << x_ << "," << y_;
        eraseExpected();  // the final erase after the stop
        EXPECT_EQ(window_.back, expected_) << "final erase after the stop";
        // Nothing drawn beyond what the oracle predicted.
        EXPECT_EQ(random_.next(), oracle_.next());
    }

    std::set<int> modesSeen;
    int crazyEndsAtZero = 0;  // CrazyBall passes ended by a coordinate of exactly 0

private:
    float W() const { return float(window_.back.width()); }
    float H() const { return float(window_.back.height()); }

    // The erase put back the saved background at the last position, jittered by four draws.
    void eraseExpected() {
        const float r1 = oracle_.next(), r2 = oracle_.next(), r3 = oracle_.next(), r4 = oracle_.next();
        const int dx = int(floorWhole(2 * r1) - floorWhole(2 * r2));
        const int dy = int(floorWhole(2 * r3) - floorWhole(2 * r4));
        copy(expected_, x_ + dx, y_ + dy, 20, 20, saved_, 0, 0, Rule::Copy);
    }

    // After the first fault the loop is only brought to an end.
    bool failed() {
        if (testing::Test::HasFailure()) stop_ = -1;
        return testing::Test::HasFailure();
    }

    void yielded() {
        if (failed()) return;
        ++yields_;
        ASSERT_FALSE(stopping_) << "a step after the stop";
        if (loop_.FirstStep) {
            ASSERT_FALSE(passGoesOn_) << "pass " << mode_ << " ended early, at " << x_ << "," << y_;
            if (passes_++ > 0) eraseExpected();  // the previous pass's final erase
            startPass();
        } else {
            ASSERT_TRUE(passGoesOn_) << "pass " << mode_ << " went on at " << x_ << "," << y_;
            eraseExpected();
        }
        // Nothing else touches the back image between a present and the yield:
        // a first step puts nothing back.
        ASSERT_EQ(window_.back, expected_) << "pass " << mode_ << " at yield " << yields_;
        if (yields_ == stopAt_) {
            stop_ = -1;
            stopping_ = true;
        }
    }

    void startPass() {
        int mode = mode_;
        while (mode == mode_) mode = nearest16(floorWhole(float(settings_.crazy == 0 ? 12 : 14) * oracle_.next() + 1.0f));
        if (settings_.sensy == 0 && settings_.crazy == 1) mode = 13;
        ASSERT_EQ(loop_.PassMode, mode) << "pass " << passes_;
        mode_ = mode;
        modesSeen.insert(mode);
        if (mode >= 13) {
            y_ = nearest16(floorWhole(oracle_.next() * H() - 20));
            x_ = nearest16(floorWhole(oracle_.next() * W() - 20));
        } else {
            x_ = straightStart(kPasses[mode].x, W(), oracle_);
            y_ = straightStart(kPasses[mode].y, H(), oracle_);
        }
        ASSERT_EQ(loop_.BallX, x_) << "start of pass " << mode;
        ASSERT_EQ(loop_.BallY, y_) << "start of pass " << mode;
    }

    void presented() {
        if (failed()) return;
        const std::int16_t speed = loop_.Speed;
        if (mode_ >= 13) {
            const float J = 7.0f * float(speed);
            const auto jump = [&](std::int16_t at) {
                const float a = oracle_.next(), b = oracle_.next();
                return nearest16(at + floorWhole(J * a - floorWhole(J * b)));
            };
            y_ = jump(y_);
            x_ = jump(x_);
        } else {
            x_ = std::int16_t(x_ + kPasses[mode_].dx * speed);
            y_ = std::int16_t(y_ + kPasses[mode_].dy * speed);
        }
        ASSERT_EQ(loop_.BallX, x_) << "pass " << mode_ << " at yield " << yields_;
        ASSERT_EQ(loop_.BallY, y_) << "pass " << mode_ << " at yield " << yields_;
        copy(saved_, 0, 0, 20, 20, expected_, x_, y_, Rule::Copy);
        drawBall(expected_, x_, y_, sprites_);
        ASSERT_EQ(window_.back, expected_) << "pass " << mode_ << " at yield " << yields_;

        bool off;
        if (mode_ >= 13) {
            off = y_ > H() || x_ > W() || x_ < 1 || y_ < 1;
            // Ended only because a coordinate reached exactly 0.
            crazyEndsAtZero += off && !(y_ > H() || x_ > W() || x_ < 0 || y_ < 0);
        } else {
            const auto past = [](int direction, int at, float size) {
                return (direction > 0 && at > size) || (direction < 0 && at < 1);
            };
            off = past(kPasses[mode_].dx, x_, W()) || past(kPasses[mode_].dy, y_, H());
        }
        passGoesOn_ = !off && !stopping_;
    }

    ProbeWindow window_;
    SaverSettings settings_;
    SpriteSet sprites_;
    Random random_, oracle_;
    Image expected_;
    Image saved_{20, 20};
    long long yields_ = 0, stopAt_;
    std::int16_t stop_ = 0;
    PassLoop loop_;
    int passes_ = 0;
    int mode_ = 0;  // 0 before the first pass, as the loop's previous mode
    std::int16_t x_ = 0, y_ = 0;
    bool passGoesOn_ = false, stopping_ = false;
};

TEST(RandomDraws, EveryPassNumberStartJumpAndJitterComesFromTheDrawsInOrder) {
    const struct {
        SaverSettings settings;
        int width, height;
        std::set<int> modes;  // the pass numbers the run must have gone through
    } cases[] = {
        {{1, 1, 3}, 80, 60, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {{1, 1, 10}, 97, 41, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {{1, 0, 1}, 70, 50, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {{0, 1, 1}, 60, 45, {13}},  // speed 1: small jumps, so passes often end on exactly 0
    };
    for (const auto& c : cases)
        for (const std::uint64_t seed : {3u, 29u}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " speed " << c.settings.speed
                                            << " seed " << seed);
            Follower run(numbered(c.width, c.height), c.settings, seed, 4000);
            run.run();
            // The first fault ends the run; what it would have covered then says nothing.
            if (HasFailure()) return;
            EXPECT_EQ(run.modesSeen, c.modes);
            if (c.modes.contains(13)) {
                EXPECT_GT(run.crazyEndsAtZero, 0) << "no pass tried the end at 0";
            }
        }
}

}  // namespace
}  // namespace cindrel
