#pragma once
// The saver window on a Wayland compositor with layer-shell and screencopy,
// or, on the portal path, with fullscreen windows and the desktop portal.
//
// Implements:
// - coverScreen: one overlay layer surface per output, anchored to all four
//   edges, exclusive zone -1 (over panels, never moved by them), the keyboard
//   exclusively; buffer scale the output's, so every output shows device
//   pixels (at a fractional scale, a viewport of the surface's size over a
//   buffer of the output's pixels); the desktop laid out once the compositor
//   has given every surface its size; the back image: one wl_shm memory of the whole desktop
//   (wayland_layout.h), the outputs at their places in it;
// - snapshotDesktop: screencopy of every output into that memory (wayland_snapshot.h),
//   before any surface has a buffer, so it shows the desktop and not the saver;
// - show: every surface's first buffer, the whole output; the pointer's entry
//   into a surface is the one mouse move reported at its position;
// - present: per output, one of two buffers of its own, only once the
//   compositor has released it: the rectangles it lacks copied in from the back
//   image, attached, and only the step's rectangles damaged; with both still
//   held the output's damage waits for the next present, which never waits;
// - yield: 60 steps a second (FramePacer), waiting in a poll of the socket and
//   the termination pipe, so input and signals end the wait at once; any key
//   press, any button press and every pointer position (in the desktop's device
//   pixels) queued, handed to the core only here; a termination signal, a
//   surface the compositor closes or a broken connection end the run as a key does;
// - the cursor: none over the surfaces while ShowCursor's count is below zero;
// - the portal path (`portal`): one fullscreen xdg_toplevel per output instead
//   of the layer surfaces, up and clear (the desktop through it) before the
//   portal is asked, so a key ends the run whatever the portal does; the
//   snapshot from the desktop portal (wayland_portal.h), each monitor's frame
//   at its output's place, or the built-in picture and one line.
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace cindrel::wayland {

class Connection;

std::unique_ptr<SaverWindow> createSaverWindowOn(Connection& connection, SaverInput& input,
                                                 std::function<bool()> cursorHidden, bool portal);

}  // namespace cindrel::wayland
