#pragma once
// The saver on a Wayland compositor: the one entry the Linux program calls.
//
// Implements:
// - available: WAYLAND_DISPLAY names a compositor that answers;
// - unavailableReason: why not, in words for the program's one line;
// - runSaver: the start-up procedure (startup()) for /s on the compositor, with
//   the settings store the program hands in: the layer-shell path where the
//   compositor has layer-shell and screencopy, else the portal path (fullscreen
//   windows, the desktop portal's screenshot); one line naming what is missing
//   and status 1 when neither can cover the desktop (nothing is shown then);
//   termination signals handled from the start. A test build takes the portal
//   path when CINDREL_TEST_WAYLAND_PATH is "portal".
#include <string>

namespace cindrel {
class SettingsStore;
}

namespace cindrel::wayland {

bool available();
std::string unavailableReason();
int runSaver(std::string arguments, SettingsStore& settings);

}  // namespace cindrel::wayland
