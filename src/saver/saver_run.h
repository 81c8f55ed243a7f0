#pragma once
// frmCindrel: the full-screen saver window's logic. Its load handling takes the
// desktop snapshot, shows the window and runs the pass loop until the user
// stops it; its input handlers only raise StopRequested.
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "saver/test_hooks.h"

namespace cindrel {

class SpriteHolder;

class SaverRun final : public SaverInput {
public:
    SaverRun(Platform& platform, SpriteHolder& sprites);
    ~SaverRun() override;

    // Shows the window: its load handling runs the whole animation, so this
    // returns only after the user has stopped the saver.
    void show();
    // Closes and destroys the window.
    void unload();

    void keyDown() override;
    void click() override;
    void mouseMove(int x, int y) override;

    // 0 carry on, -1 stop; the pass loop writes 0, only the input handlers -1.
    std::int16_t StopRequested = 0;

private:
    void load();

    Platform& platform_;
    SpriteHolder& sprites_;
    std::unique_ptr<SaverWindow> window_;
    TestHooks hooks_;
    // The first pointer position seen; 0 counts as empty.
    int anchorX_ = 0, anchorY_ = 0;
};

}  // namespace cindrel
