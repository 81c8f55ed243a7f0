#pragma once
// The start-up procedure: reads the switch on the command line and does one of
// four things, bracketed by the screen-saver and cursor switches.
#include <string>
#include <string_view>

namespace cindrel {

class Platform;

// What the switch asks for.
enum class Command { Preview, Password, Configure, Run, None };

// Only the first two characters count, in upper case: "/P", "/A", "/C", "/S".
// An empty text is None, or Configure where the platform's convention says
// so (System::emptyArgumentConfigures).
Command parseCommand(std::string_view argumentText, bool emptyConfigures = false);

inline constexpr std::string_view kPasswordMessage =
    "Cindrel Screen saver does not have a password facility.";

// Runs the program once on a platform; returns the process's exit status: 0, or
// 1 when a saver run had to end because its window could not hold the input, or
// when a dialog's handler named a control its form lacks or has of another
// kind (ControlFault).
int startup(Platform& platform);

struct SaverOverrides;

// Runs the saver as an xscreensaver hack in the platform's saver window until it
// is asked to end from outside; returns the exit status. The daemon owns the
// screen saver, the cursor and the input, so none of them is touched.
int runHack(Platform& platform, const SaverOverrides& options);

}  // namespace cindrel
