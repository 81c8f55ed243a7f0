#pragma once
// What the System of a Linux run has on X11 and on Wayland alike:
// - command line: the text after the program's name, as given;
// - ShowCursor's display count: below zero, the saver shows no cursor;
// - message box: its text as one line on standard error (a run shows none;
//   /c and /a run in the dialogs program);
// - clock seed: the system clock.
// Each backend adds screen-saver activation and the beep.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace cindrel::posix {

class RunSystem : public System {
public:
    explicit RunSystem(std::string arguments) : arguments_(std::move(arguments)) {}

    std::string commandLine() override { return arguments_; }
    void showCursor(bool show) override { cursorCount_ += show ? 1 : -1; }
    void messageBox(std::string_view text, int style, std::string_view title) override;
    std::uint64_t clockSeed() override;

    bool cursorHidden() const { return cursorCount_ < 0; }

private:
    std::string arguments_;
    int cursorCount_ = 0;
};

}  // namespace cindrel::posix
