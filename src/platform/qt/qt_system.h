#pragma once
// Process and system-wide state on Qt and X11.
//
// Implements:
// - command line: the program's arguments joined with single blanks;
// - screen-saver activation: a suspension of the X server's screen saver held by this
//   process (the X11 backend's X11ScreenSaver, on a connection of its own, so
//   it never depends on Qt's), kept in the process on Qt's offscreen platform;
// - ShowCursor's display count: a blank override cursor over the program's
//   windows while the count is below zero;
// - beep: QApplication::beep;
// - message box: QMessageBox, Information icon for style 64, Warning for 48, OK only;
// - clock seed: the system clock in nanoseconds.
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_screen_saver.h"

namespace cindrel::qt {

class QtSystem final : public System {
public:
    // `arguments`: the text after the program's name. Needs a QApplication.
    explicit QtSystem(std::string arguments);

    std::string commandLine() override { return arguments_; }
    bool screenSaveActive() override { return screenSaver_.active(); }
    void setScreenSaveActive(bool on) override { screenSaver_.setActive(on); }
    void showCursor(bool show) override;
    void beep() override;
    void messageBox(std::string_view text, int style, std::string_view title) override;
    std::uint64_t clockSeed() override;

    int cursorCount() const { return cursorCount_; }

private:
    std::string arguments_;
    std::unique_ptr<x11::X11Connection> connection_;
    x11::X11ScreenSaver screenSaver_;
    int cursorCount_ = 0;
};

}  // namespace cindrel::qt
