#pragma once
// A pass loop on a memory window of a given picture, set up as a saver run sets
// it up, for the core tests that drive the loop step by step.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "core/saver/pass_loop.h"
#include "core/saver/random.h"
#include "core/saver/sprites.h"

namespace cindrel {

// Input that stops the loop, as the saver's own handlers do.
struct StopOnKey final : SaverInput {
    std::int16_t* stop = nullptr;
    void keyDown() override { *stop = -1; }
    void click() override { *stop = -1; }
    void mouseMove(int, int) override {}
    void inputLost() override { *stop = -1; }
    void layoutChanged() override { *stop = -1; }
};

// Records each present with the ball's position at that moment.
struct Recorder final : SaverWindow {
    explicit Recorder(SaverWindow& w) : inner(w) {}
    struct Step {
        std::vector<Rect> rects;
        int x, y;
    };
    SaverWindow& inner;
    const PassLoop* loop = nullptr;
    std::vector<Step> steps;

    void coverScreen() override { inner.coverScreen(); }
    Image& backImage() override { return inner.backImage(); }
    void snapshotDesktop() override { inner.snapshotDesktop(); }
    void show() override { inner.show(); }
    void present(std::span<const Rect> changed) override {
        steps.push_back({{changed.begin(), changed.end()}, loop->BallX, loop->BallY});
        inner.present(changed);
    }
    void yield() override { inner.yield(); }
};

struct LoopRig {
    // A window put between the loop and the memory window (a recorder of
    // presents, say); without one the loop draws straight into the memory window.
    using Between = std::function<std::unique_ptr<SaverWindow>(SaverWindow&)>;

    explicit LoopRig(Image desktop, SaverSettings s = {1, 1, 1}, std::uint64_t seed = 7, const Between& between = {})
        : platform(std::move(desktop)), settings(s), random(seed) {
        input.stop = &stop;
        window = platform.createSaverWindow(input);
        if (between) outer = between(*window);
        SaverWindow& shown = outer ? *outer : *window;
        shown.coverScreen();
        shown.snapshotDesktop();
        shown.show();
        loop = std::make_unique<PassLoop>(shown, sprites, random, settings, stop);
    }

    memory::MemoryPlatform platform;
    SaverSettings settings;
    Random random;
    SpriteSet sprites;
    std::int16_t stop = 0;
    StopOnKey input;
    std::unique_ptr<SaverWindow> window, outer;
    std::unique_ptr<PassLoop> loop;
};

}  // namespace cindrel
