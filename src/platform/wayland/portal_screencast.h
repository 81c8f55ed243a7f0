#pragma once
// The desktop's picture through the ScreenCast portal
// (org.freedesktop.portal.ScreenCast): nothing written to a file, no flash,
// no sound, no cursor.
//
// Implements:
// - screenCastOffered: the portal's ScreenCast offers monitors;
// - castMonitors, at idle time: only with a kept restore token
//   (portal_token.h), never a question: CreateSession; SelectSources with
//   monitors, `multiple`, cursor_mode hidden, persist_mode 2 and the token;
//   Start, closed after kStartMs when the desktop asks instead of answering;
//   the new token kept in place of the spent one; OpenPipeWireRemote; one
//   frame of every stream (pipewire_frames.h), each with its monitor's place
//   from the Start's `streams`; the session closed;
// - grantScreenCast (`cindrel --grant`): the same session with the user there,
//   so the desktop shows its chooser or question and waits for the answer;
//   the token kept and the session closed.
#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"

namespace cindrel::wayland {

class PortalBus;

// One monitor's frame, and its place in the compositor's layout (logical pixels).
struct CastPicture {
    int x = 0, y = 0, width = 0, height = 0;
    Image image;
};

struct CastOutcome {
    std::vector<CastPicture> monitors;  // empty when there is no picture
    std::string why;                    // then: what happened, for one line
    bool grantNeeded = false;           // no kept grant, or the desktop refused it
    bool interrupted = false;           // a key came while the portal was asked
};

bool screenCastOffered(PortalBus& bus);

CastOutcome castMonitors(PortalBus& bus, const std::function<bool()>& interrupted);

// `cindrel --grant`: the status, its line written.
int grantScreenCast();

}  // namespace cindrel::wayland
