#pragma once
// The Linux program's command line: the Windows switches as they are, the
// options of an xscreensaver hack, and the habits of a Unix program (--help,
// --version, status 2 for an unknown option).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings.h"

namespace cindrel {

// The watcher's timeout when --idle gives none, and the longest it takes (a day).
constexpr int kDefaultIdleMinutes = 10;
constexpr int kMaxIdleMinutes = 1440;

struct Invocation {
    enum class Action {
        Switch,      // a Windows switch: startup() dispatches on `switchText`
        Hack,        // draw into `window` (the root when empty) with `overrides`
        Help,        // the usage on standard output, status 0
        Version,     // the version on standard output, status 0
        AddToXscreensaver,  // the hack added to ~/.xscreensaver's programs: list
        RemoveFromXscreensaver,  // the hack's entries taken out of that list
        Grant,                   // the desktop portal's screen cast granted, its restore token kept
        Idle,                    // the watcher: the saver after `idleMinutes` without input
        NoArgument,  // the usage on standard error, status 0
        Error,       // `error` on standard error, status 2
    };
    Action action = Action::NoArgument;
    std::string switchText;
    std::optional<std::uint32_t> window;
    SaverOverrides overrides;
    int idleMinutes = kDefaultIdleMinutes;
    std::string error;
};

// `arguments`: everything after the program's name. `xscreensaverWindow`: the
// XSCREENSAVER_WINDOW variable, which the daemon sets for every hack it starts.
Invocation parseInvocation(const std::vector<std::string>& arguments,
                           std::optional<std::string_view> xscreensaverWindow);

// The invocation of this process: its `argc` arguments `argv` (the program's
// name first), and XSCREENSAVER_WINDOW from its environment.
Invocation processInvocation(int argc, char** argv);

// Whether the invocation is one of the dialogs' switches, /c or /a, which the
// dialogs program shows.
bool showsDialogs(const Invocation& invocation);

// An X window id as the daemon writes it (0x hex) or in decimal; never 0.
std::optional<std::uint32_t> parseWindowId(std::string_view text);

// The text of --help: switches, hack options, where the settings live.
std::string usageText();

}  // namespace cindrel
