#pragma once
// The saver on a Wayland compositor: the one entry the Linux program calls.
//
// Implements:
// - available: WAYLAND_DISPLAY names a compositor that answers;
// - unavailableReason: why not, in words for the program's one line;
// - runSaver: the start-up procedure (startup()) for /s on the compositor, with
//   the settings store the program hands in; one line naming what the
//   compositor lacks and status 1 when it offers no way to cover the desktop
//   (nothing is shown then); termination signals handled from the start.
#include <string>

namespace cindrel {
class SettingsStore;
}

namespace cindrel::wayland {

bool available();
std::string unavailableReason();
int runSaver(std::string arguments, SettingsStore& settings);

}  // namespace cindrel::wayland
