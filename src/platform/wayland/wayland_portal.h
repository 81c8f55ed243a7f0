#pragma once
// The desktop portal's screenshot, for compositors without screencopy.
//
// Implements:
// - portalReachable: a session bus whose org.freedesktop.portal.Desktop runs
//   or can be started;
// - portalScreenshot: org.freedesktop.portal.Screenshot.Screenshot, not
//   interactive, answered by the Request object's Response signal (subscribed
//   to before the call, so the answer cannot come first); the picture file the
//   answer names is read (a PNG, through libpng) and removed; on sd-bus, no Qt.
#include <string>

#include "platform/image.h"

namespace cindrel::wayland {

bool portalReachable();

// The whole desktop as the portal took it; empty, with `why` set, when it gave none.
Image portalScreenshot(std::string& why);

}  // namespace cindrel::wayland
