// Animation steps per second over the memory backend, at two screen sizes:
// the cost of a step must not grow with the screen. And the built-in picture,
// drawn into an image of the screen's size: a hack whose user allows no
// screenshot draws it before its first picture.
#include <benchmark/benchmark.h>

#include "platform/memory/memory_platform.h"
#include "core/saver/built_in_picture.h"
#include "core/saver/pass_loop.h"
#include "core/saver/random.h"
#include "core/saver/sprites.h"

namespace {

using namespace cindrel;
using namespace cindrel::memory;

struct IgnoreInput final : SaverInput {
    void keyDown() override {}
    void click() override {}
    void mouseMove(int, int) override {}
    void inputLost() override {}
    void layoutChanged() override {}
};

void passSteps(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1)), mode = int(state.range(2));
    MemoryPlatform platform(Image(width, height, rgb(90, 140, 200)));
    platform.presents.reserve(1 << 20);
    IgnoreInput input;
    auto window = platform.createSaverWindow(input);
    window->coverScreen();
    window->snapshotDesktop();
    SpriteSet sprites;
    Random random(1);
    const SaverSettings settings{1, 1, 1};
    std::int16_t stop = 0;
    PassLoop loop(*window, sprites, random, settings, stop);
    long long steps = 0;
    for (auto _ : state) {
        platform.presents.clear();
        loop.runPass(mode);
        loop.erase();
        steps += static_cast<long long>(platform.presents.size());
    }
    state.SetItemsProcessed(steps);
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

// Pass 1 (left to right) and pass 13 (the random walk) at 640 x 480 and 3840 x 2160.
BENCHMARK(passSteps)
    ->ArgNames({"w", "h", "pass"})
    ->Args({640, 480, 1})
    ->Args({3840, 2160, 1})
    ->Args({640, 480, 13})
    ->Args({3840, 2160, 13});

void builtIn(benchmark::State& state) {
    Image screen(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        drawBuiltInPicture(screen);
        benchmark::DoNotOptimize(screen.row(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

BENCHMARK(builtIn)->ArgNames({"w", "h"})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
