#include "core/saver/pass_loop.h"

#include <limits>

#include "platform/platform.h"
#include "core/settings/conversions.h"

namespace cindrel {

namespace {

// Where a straight pass starts on one axis; D is the window's size on it.
enum class Start {
    Zero,         // 0
    Across,       // Nearest(Rnd x (D - 20))
    FarEdge,      // Nearest(D - 20)
    Pick,         // Nearest(Int((D - 20 - 20 + 1) x Rnd + 20)): 20 to D - 20
    FarEdgeBall,  // Nearest(D - BallHeight)
};

struct StraightPass {
    Start x, y;
    int dx, dy;  // the step's direction; the pass ends when it has taken the ball off that side
};

// Passes 1 to 12. The literal 20 is the sprite's design size; only pass 12 uses
// the ball's measured height.
constexpr StraightPass kStraightPasses[12] = {
    {Start::Zero, Start::Across, +1, 0},        // 1 left to right
    {Start::Across, Start::Zero, 0, +1},        // 2 top to bottom
    {Start::FarEdge, Start::Across, -1, 0},     // 3 right to left
    {Start::Across, Start::FarEdge, 0, -1},     // 4 bottom to top
    {Start::Zero, Start::Across, +1, +1},       // 5 from the left, down and right
    {Start::Zero, Start::Pick, +1, -1},         // 6 from the left, up and right
    {Start::Pick, Start::Zero, +1, +1},         // 7 from the top, down and right
    {Start::Pick, Start::Zero, -1, +1},         // 8 from the top, down and left
    {Start::FarEdge, Start::Pick, -1, +1},      // 9 from the right, down and left
    {Start::FarEdge, Start::Pick, -1, -1},      // 10 from the right, up and left
    {Start::Pick, Start::FarEdge, -1, -1},      // 11 from the bottom, up and left
    {Start::Pick, Start::FarEdgeBall, +1, -1},  // 12 from the bottom, up and right
};

constexpr int kCrazyFirst = 13;

// Positions saturate here rather than wrap, as the settings conversions do, so
// a ball on a screen as wide as the range still reaches its end.
constexpr std::int16_t kMax16 = std::numeric_limits<std::int16_t>::max();

// What one step shows: the two rectangles, or their union where it is no
// larger than the two together (they overlap much), so a present never
// carries more than the two ball rectangles' pixels.
struct ChangedRects {
    Rect rects[2];
    std::size_t count = 0;
    operator std::span<const Rect>() const { return {rects, count}; }
};

ChangedRects changedRects(const Rect& erased, const Rect& drawn) {
    ChangedRects out;
    for (const Rect& r : {erased, drawn}) {
        if (r.empty()) continue;
        if (out.count == 1 && unite(out.rects[0], r).area() <= out.rects[0].area() + r.area())
            out.rects[0] = unite(out.rects[0], r);
        else
            out.rects[out.count++] = r;
    }
    return out;
}

}  // namespace

PassLoop::PassLoop(SaverWindow& window, SpriteSet& sprites, Random& random,
                   const SaverSettings& settings, std::int16_t& stopRequested)
    : Speed(settings.speed),
      ModeCount(settings.crazy == 0 ? 12 : 14),
      window_(window),
      back_(window.backImage()),
      sprites_(sprites),
      random_(random),
      settings_(settings),
      StopRequested(stopRequested) {}

float PassLoop::W() const { return float(back_.width()); }
float PassLoop::H() const { return float(back_.height()); }

void PassLoop::run() {
    for (;;) {
        StopRequested = 0;
        runPass(nextPassMode());
        erase();
        if (StopRequested == -1) return;
    }
}

int PassLoop::nextPassMode() {
    PassMode = PreviousMode;
    while (PassMode == PreviousMode)
        PassMode = nearest16(floorWhole(float(ModeCount) * random_.next() + 1.0f));
    if (settings_.sensy == 0 && settings_.crazy == 1) PassMode = kCrazyFirst;
    PreviousMode = PassMode;
    FirstStep = true;
    return PassMode;
}

void PassLoop::runPass(int mode) {
    FirstStep = true;
    if (mode >= kCrazyFirst)
        crazyPass();
    else
        straightPass(mode);
}

void PassLoop::erase() {
    const float r1 = random_.next(), r2 = random_.next(), r3 = random_.next(), r4 = random_.next();
    const int dx = int(floorWhole(2 * r1) - floorWhole(2 * r2));
    const int dy = int(floorWhole(2 * r3) - floorWhole(2 * r4));
    erased_ = unite(erased_, copy(back_, BallX + dx, BallY + dy, sprites_.BallWidth,
                                  sprites_.BallHeight, sprites_.picBack, 0, 0, Rule::Copy));
}

void PassLoop::drawStep() {
    copy(sprites_.picBack, 0, 0, sprites_.BallWidth, sprites_.BallHeight, back_,
         BallX, BallY, Rule::Copy);
    const Rect drawn = drawBall(back_, BallX, BallY, sprites_);
    window_.present(changedRects(erased_, drawn));
    erased_ = {};
    FirstStep = false;
}

template <class Move, class Over>
void PassLoop::steps(Move move, Over over) {
    do {
        StopRequested = 0;
        if (!FirstStep) erase();
        window_.yield();
        move();
        drawStep();
    } while (!over() && StopRequested != -1);
}

void PassLoop::straightPass(int mode) {
    const StraightPass& pass = kStraightPasses[mode - 1];
    const auto start = [&](Start how, float size) -> std::int16_t {
        switch (how) {
            case Start::Zero: return 0;
            case Start::Across: return nearest16(random_.next() * (size - 20));
            case Start::FarEdge: return nearest16(size - 20);
            case Start::Pick: return nearest16(floorWhole((size - 20 - 20 + 1) * random_.next() + 20));
            case Start::FarEdgeBall: return nearest16(size - float(sprites_.picBall.height()));
        }
        return 0;
    };
    BallX = start(pass.x, W());
    BallY = start(pass.y, H());

    // A position held at the 16-bit limit has left every screen it can address.
    const auto off = [](int direction, std::int16_t position, float size) {
        return (direction > 0 && (position > size || position == kMax16)) || (direction < 0 && position < 1);
    };
    steps(
        [&] {
            BallX = nearest16(BallX + pass.dx * Speed);
            BallY = nearest16(BallY + pass.dy * Speed);
        },
        [&] { return off(pass.dx, BallX, W()) || off(pass.dy, BallY, H()); });
}

void PassLoop::crazyPass() {
    BallY = nearest16(floorWhole(random_.next() * H() - 20));
    BallX = nearest16(floorWhole(random_.next() * W() - 20));
    const float J = 7.0f * float(Speed);
    // Each coordinate moves by Int(J a) - Int(J b): -(J - 1) to J - 1, most often near 0.
    const auto jump = [&](std::int16_t position) {
        const float a = random_.next(), b = random_.next();
        return nearest16(position + floorWhole(J * a - floorWhole(J * b)));
    };
    steps(
        [&] {
            BallY = jump(BallY);
            BallX = jump(BallX);
        },
        [&] { return BallY > H() || BallX > W() || BallX < 1 || BallY < 1 || BallX == kMax16 || BallY == kMax16; });
}

}  // namespace cindrel
