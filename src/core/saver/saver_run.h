#pragma once
// frmCindrel: the full-screen saver window's logic. Its load handling takes the
// desktop snapshot, shows the window and runs the pass loop until the user
// stops it; its input handlers only raise StopRequested.
//
// As an xscreensaver hack the same run draws into the daemon's window: its
// options over the program's defaults decide, never the stored settings, and
// input does not stop it (the daemon owns the keyboard and the pointer and
// ends the hack itself).
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "core/settings/settings.h"

namespace cindrel {

class SpriteHolder;

class SaverRun final : public SaverInput {
public:
    SaverRun(Platform& platform, SpriteHolder& sprites);
    // A hack's run: `options` over the defaults; the stored settings are not read.
    SaverRun(Platform& platform, SpriteHolder& sprites, const SaverOverrides& options);
    ~SaverRun() override;

    // Shows the window: its load handling runs the whole animation, so this
    // returns only after the run has ended (stopped by the user, asked to end
    // from outside, or unable to hold the input), or at once when no window
    // could be made.
    void show();
    // Closes and destroys the window.
    void unload();

    void keyDown() override;
    void click() override;
    void mouseMove(int x, int y) override;
    void inputLost() override;
    void endRequested() override;
    void layoutChanged() override;

    // Whether the run ended because the window could not hold the input.
    bool lostInput() const { return lostInput_; }

    // 0 carry on, -1 stop; the pass loop writes 0, only the input handlers -1.
    std::int16_t StopRequested = 0;

private:
    void load();

    Platform& platform_;
    SpriteHolder& sprites_;
    std::unique_ptr<SaverWindow> window_;
    bool hack_ = false;
    SaverOverrides options_;
    // The first pointer position seen; 0 counts as empty.
    int anchorX_ = 0, anchorY_ = 0;
    bool lostInput_ = false;
};

}  // namespace cindrel
