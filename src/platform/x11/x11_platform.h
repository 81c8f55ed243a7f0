#pragma once
// The Linux run on X11, straight on xcb: the saver (/s), an xscreensaver
// hack, and the switches that show nothing (/p, an unknown one).
//
// Implements Platform from its parts:
// - system: the command line, the X server's screen saver (X11ScreenSaver),
//   ShowCursor's display count (a blank cursor on the saver window while it
//   is below zero), beep (the server's bell), the clock seed;
// - the saver window (x11_saver_window.cpp, or for a hack x11_hack_window.cpp);
//   none while another saver shows on the display (X11SaverClaim);
// - settings, work area and forms as every run has them (posix/run_platform.h),
//   message boxes as posix/run_system.h says.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "services/posix/run_platform.h"
#include "services/posix/run_system.h"
#include "pixel_format.h"
#include "x11_connection.h"
#include "x11_saver_claim.h"
#include "x11_screen_saver.h"

namespace cindrel::x11 {

class X11System final : public posix::RunSystem {
public:
    X11System(std::string arguments, const X11Connection& connection);

    bool screenSaveActive() override { return screenSaver_.active(); }
    void setScreenSaveActive(bool on) override { screenSaver_.setActive(on); }
    void beep() override;

private:
    const X11Connection& connection_;
    X11ScreenSaver screenSaver_;
};

// Whether the saver can draw on the screen's own windows (TrueColor of depth
// 16, 24 or 32, as the presenter draws); says so in one line on standard error
// when not, before anything on the display has changed.
// `rootFormat`: the root window's, as askSaverScreen (x11_session.h) found it.
bool screenDrawable(const X11Connection& connection, const std::optional<PixelFormat>& rootFormat);

// The program's status at the end of a run on `connection`: `status`, or 1
// with one line on standard error when the X server went away meanwhile
// (nothing it held could be given back: the run did not end as asked).
int endStatus(const X11Connection& connection, int status);

// The line that says the X server went away, once however often it is asked for.
void sayConnectionLost();

class X11Platform final : public posix::RunPlatform {
public:
    // `arguments`: the text after the program's name; `connection` outlives the platform.
    X11Platform(std::string arguments, const X11Connection& connection);
    // As an xscreensaver hack: the saver window is the X window `hackWindow` (0: the root).
    X11Platform(std::string arguments, const X11Connection& connection, std::uint32_t hackWindow);

    System& system() override { return system_; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;

private:
    const X11Connection& connection_;
    X11System system_;
    X11SaverClaim saverClaim_;
    std::optional<std::uint32_t> hackWindow_;
};

}  // namespace cindrel::x11
