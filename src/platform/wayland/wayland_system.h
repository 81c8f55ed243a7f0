#pragma once
// Process and system-wide state for a run on Wayland: posix::RunSystem's,
// and
// - screen-saver activation: remembered only; on Wayland the idle daemon
//   (swayidle and the like) starts the saver, and no client switches the
//   compositor's idle timer off or on for others;
// - beep: the terminal's bell on stderr.
#include "services/posix/run_system.h"

namespace cindrel::wayland {

class WaylandSystem final : public posix::RunSystem {
public:
    using RunSystem::RunSystem;

    bool screenSaveActive() override { return active_; }
    void setScreenSaveActive(bool on) override { active_ = on; }
    void beep() override;

private:
    bool active_ = true;
};

}  // namespace cindrel::wayland
