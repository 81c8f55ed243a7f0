#pragma once
// The saver on a Wayland compositor, as the Linux program (programs/cindrel/main.cpp)
// puts it together.
//
// Implements:
// - Compositor::open: the compositor WAYLAND_DISPLAY names, when one answers
//   there (null otherwise: unset, no socket, no answer);
// - unavailableReason: why none answers, in words for the program's one line;
// - missing: what the compositor lacks for either path, named for the
//   program's one line (empty when one of them can cover the desktop): the
//   layer-shell path where it has layer-shell and screencopy, else the portal
//   path (fullscreen windows, the desktop portal's screenshot on the session
//   bus); a test build takes the portal path when CINDREL_TEST_WAYLAND_PATH is
//   "portal";
// - saverPlatform: the platform of a /s run on that path (wayland_platform.h),
//   which the program runs startup() on;
// - grantDesktopPicture: `cindrel --grant` (portal_screencast.h);
// - endStatus: a run the compositor went away under (killed, crashed) did not
//   end as asked: one line that says so and status 1, whatever the run ended with.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace cindrel::wayland {

class Connection;

class Compositor {
public:
    static std::unique_ptr<Compositor> open();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    std::string missing() const;
    // `arguments`: the text after the program's name; the compositor outlives the platform.
    std::unique_ptr<Platform> saverPlatform(std::string arguments);
    // `status` where the connection held; otherwise says why not and gives 1.
    int endStatus(int status) const;

private:
    explicit Compositor(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
    bool portal_;
};

std::string unavailableReason();

// The user's grant of the desktop portal's screen cast, asked for and kept:
// the status, the line written.
int grantDesktopPicture();

}  // namespace cindrel::wayland
