#pragma once
// The watcher's idle source on GNOME, whose compositor offers no idle
// protocol: mutter's org.gnome.Mutter.IdleMonitor on the session bus
// (beside the sd-bus loader it shares with the portal path).
//
// Implements:
// - arm: the old watches removed, AddIdleWatch(timeout) on the core monitor;
//   GetIdletime says whether the user is idle for longer already (Idle at once);
// - WatchFired of the idle watch: Idle, and AddUserActiveWatch for the next
//   input; WatchFired of that one: Active;
// - the monitor leaving the bus (the compositor gone), or the bus itself
//   gone: the display's loss.
#include <memory>

#include "platform/idle_source.h"

namespace cindrel::wayland {

// Null where the session bus has no GNOME idle monitor.
std::unique_ptr<IdleSource> openMutterIdleSource();

}  // namespace cindrel::wayland
