#pragma once
// The desktop's picture from the desktop portal, for compositors without
// screencopy, at idle time: never a question on screen.
//
// Implements:
// - portalReachable: a session bus whose org.freedesktop.portal.Desktop runs
//   or can be started;
// - portalPicture: the ScreenCast portal's frames where it offers monitors
//   (portal_screencast.h), with the grant `cindrel --grant` kept; else, where
//   the portal has only Screenshot, org.freedesktop.portal.Screenshot, not
//   interactive, and only when the permission store
//   (org.freedesktop.impl.portal.PermissionStore, table "screenshot") holds
//   the user's yes: the picture file its answer names is read (a PNG, through
//   libpng) and removed. On sd-bus, no Qt.
#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"
#include "portal_screencast.h"

namespace cindrel::wayland {

bool portalReachable();

struct PortalPicture {
    std::vector<CastPicture> monitors;  // from ScreenCast: each monitor's own frame
    Image whole;                        // from Screenshot: the whole desktop
    std::string why;                    // with neither: one line's words
    bool interrupted = false;           // a key came while the portal was asked
};

// `interrupted` is asked while the portal is waited for: true ends the wait.
PortalPicture portalPicture(const std::function<bool()>& interrupted);

}  // namespace cindrel::wayland
