#include "core/saver/saver_run.h"

#include "core/saver/pass_loop.h"
#include "core/saver/random.h"
#include "core/saver/sprites.h"
#include "core/settings/settings.h"

namespace cindrel {

SaverRun::SaverRun(Platform& platform, SpriteHolder& sprites)
    : platform_(platform), sprites_(sprites) {}

SaverRun::SaverRun(Platform& platform, SpriteHolder& sprites, const SaverOverrides& options)
    : platform_(platform), sprites_(sprites), hack_(true), options_(options) {}

SaverRun::~SaverRun() = default;

void SaverRun::show() {
    window_ = platform_.createSaverWindow(*this);
    if (window_) load();
}

void SaverRun::unload() { window_.reset(); }

void SaverRun::load() {
    // Key preview and pixel coordinates are how every backend works already.
    Random random(platform_.system().clockSeed());
    // A hack's command line alone decides, over the program's own defaults:
    // what the host's settings show is what runs, whatever "/c" stored.
    const SaverSettings settings = applyOverrides(hack_ ? SaverSettings{} : readSaverSettings(platform_.settings()), options_);
    window_->coverScreen();
    // The window is not visible yet, so the snapshot is the desktop as it was.
    window_->snapshotDesktop();
    window_->show();
    PassLoop loop(*window_, sprites_.get(), random, settings, StopRequested);
    loop.run();
}

void SaverRun::keyDown() {
    if (!hack_) StopRequested = -1;
}

void SaverRun::click() {
    if (!hack_) StopRequested = -1;
}

void SaverRun::endRequested() { StopRequested = -1; }

// A monitor plugged in would show the desktop beside the saver, one taken
// away leaves the ball in a place no one sees: someone is there. A hack's
// window is the daemon's, which follows the screens itself.
void SaverRun::layoutChanged() {
    if (!hack_) StopRequested = -1;
}

void SaverRun::inputLost() {
    lostInput_ = true;
    StopRequested = -1;
}

void SaverRun::mouseMove(int x, int y) {
    if (hack_) return;
    if (anchorX_ == 0 && anchorY_ == 0) {
        anchorX_ = x;
        anchorY_ = y;
        return;
    }
    if (x > anchorX_ + 5 || x < anchorX_ - 5 || y > anchorY_ + 5 || y < anchorY_ - 5) {
        StopRequested = -1;
        anchorX_ = anchorY_ = 0;
    }
}

}  // namespace cindrel
