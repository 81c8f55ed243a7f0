#pragma once
// The saver window on a Wayland compositor with layer-shell and screencopy,
// or, on the portal path, with fullscreen windows and the desktop portal.
//
// Implements:
// - coverScreen: one overlay layer surface per output, anchored to all four
//   edges, exclusive zone -1 (over panels, never moved by them), the keyboard
//   exclusively; buffer scale the output's, so every output shows device
//   pixels (at a fractional scale, a viewport of the surface's size over a
//   buffer of the output's pixels); the desktop laid out (output_geometry.h)
//   once the compositor has given every surface its size, from xdg-output's
//   positions and sizes, or else wl_output's positions and the surfaces'
//   sizes; the back image: one wl_shm memory of the whole desktop, the
//   outputs at their places in it, each in the orientation it is shown in
//   (the compositor turns the buffers of a rotated output itself);
// - snapshotDesktop: screencopy of every output into that memory (wayland_snapshot.h),
//   before any surface has a buffer, so it shows the desktop and not the saver;
// - show: every surface's first buffer, the whole output; the pointer's first
//   entry into a surface is the one mouse move reported at its position; a
//   later entry is no move (surfaces moved or restacked under a still
//   pointer): the positions after it go on from the last one reported;
// - present: per output, one of two buffers of its own, only once the
//   compositor has released it: the rectangles it lacks copied in from the back
//   image, attached, and only the step's rectangles damaged; with both still
//   held the output's damage waits for the next present, which never waits;
//   an output whose frame callback goes unanswered for six presents is off:
//   its damage waits too, and it gets one commit per answered callback until
//   one comes in time again;
// - yield: 60 steps a second (FramePacer), waiting in a poll of the socket and
//   the termination pipe, so input and signals end the wait at once; any key
//   press, any button press and every pointer position (in the desktop's device
//   pixels) queued, handed to the core only here; a termination signal, a
//   surface the compositor closes or a broken connection end the run as a key does;
// - the cursor: none over the surfaces while ShowCursor's count is below zero;
// - the portal path (`portal`): one xdg_toplevel per output instead of the
//   layer surfaces, up before the portal is asked anything (maximized and
//   clear, so the desktop shows through it into the portal's picture, and the
//   keyboard its own, so a key ends the run whatever the portal does), then
//   fullscreen; the snapshot from the desktop portal (wayland_portal.h): each
//   output's part of the stream whose place covers it (a stream may hold the
//   whole workspace), or the built-in picture and one line (also on an output
//   the grant does not cover).
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace cindrel::wayland {

class Connection;

std::unique_ptr<SaverWindow> createSaverWindowOn(Connection& connection, SaverInput& input,
                                                 std::function<bool()> cursorHidden, bool portal);

}  // namespace cindrel::wayland
