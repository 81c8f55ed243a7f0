#pragma once
// Process and system-wide state for a run on Wayland.
//
// Implements:
// - command line: the text after the program's name, as given;
// - screen-saver activation: remembered only; on Wayland the idle daemon
//   (swayidle and the like) starts the saver, and no client switches the
//   compositor's idle timer off or on for others;
// - ShowCursor's display count: below zero, the saver's surfaces show no cursor;
// - beep: the terminal's bell on stderr; message box: its text as one line on
//   stderr (a run shows none; there is no toolkit to show one with);
// - clock seed: the system clock in nanoseconds.
#include <string>

#include "platform/platform.h"

namespace cindrel::wayland {

class WaylandSystem final : public System {
public:
    explicit WaylandSystem(std::string arguments) : arguments_(std::move(arguments)) {}

    std::string commandLine() override { return arguments_; }
    bool screenSaveActive() override { return active_; }
    void setScreenSaveActive(bool on) override { active_ = on; }
    void showCursor(bool show) override { cursorCount_ += show ? 1 : -1; }
    void beep() override;
    void messageBox(std::string_view text, int style, std::string_view title) override;
    std::uint64_t clockSeed() override;

    bool cursorHidden() const { return cursorCount_ < 0; }

private:
    std::string arguments_;
    bool active_ = true;
    int cursorCount_ = 0;
};

}  // namespace cindrel::wayland
