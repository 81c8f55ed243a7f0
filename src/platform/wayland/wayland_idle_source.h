#pragma once
// The watcher's idle source on a Wayland compositor.
//
// Implements:
// - open: a connection of its own to the compositor WAYLAND_DISPLAY names, with
//   its seat and ext_idle_notifier_v1 (which honours idle inhibitors, a video
//   player's zwp_idle_inhibitor_v1), or org_kde_kwin_idle where only that is
//   offered (sway 1.7); null where neither is (GNOME), or nothing answers;
// - arm: a new notification of the timeout, the old one destroyed, so an idle
//   it had said during a run is gone with it: the compositor counts afresh;
// - idled/idle → Idle, resumed → Active.
#include <memory>
#include <string>

#include "platform/idle_source.h"

namespace cindrel::wayland {

// Null when no compositor answers at WAYLAND_DISPLAY or it offers no idle
// notifications; `answered` says whether a compositor answered.
std::unique_ptr<IdleSource> openIdleSource(bool& answered);

}  // namespace cindrel::wayland
