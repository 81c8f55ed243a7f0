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
//   sizes; two images of the whole desktop, each one wl_shm memory (one row
//   more, so a buffer of any output's place fits in it), the outputs at their
//   places in it, each in the orientation it is shown in (the compositor
//   turns the buffers of a rotated output itself), and a buffer per output
//   over its place in each: the back image is one of them at a time;
// - snapshotDesktop: screencopy of every output into the first image (wayland_snapshot.h),
//   before any surface has a buffer, so it shows the desktop and not the saver;
// - show: every surface's first buffer, the whole output: the snapshot's own
//   memory, not a copy; the pointer's first
//   entry into a surface is the one mouse move reported at its position; a
//   later entry is no move (surfaces moved or restacked under a still
//   pointer): the positions after it go on from the last one reported;
// - show and present: the outputs with damage commit the back image's buffer
//   (attach, the damage, commit); an output without damage that still shows
//   the other image commits the back image's buffer with one pixel damaged
//   (the same pixels: a compositor that reads a buffer until another
//   replaces it, as sway's pixman renderer does, lets the other go only
//   then); then the back image turns over to the other image, once the
//   compositor holds none of it (the wait is for its release, a tenth of a
//   millisecond on sway, a quarter of a second at most: past that the step
//   draws on where it is), the rectangles changed since it was the back image
//   copied into it first: the core never draws into a buffer the compositor
//   holds, and two screens of memory are all; a compositor that holds the
//   other image and has not painted from it yet (GNOME, KDE: they release a
//   buffer once they have) defers the present instead, the damage kept for
//   the next, so the steps stay at 60 a second;
//   a frame callback asked for at every fourth commit (at every one while
//   the output is off); an output whose frame callback goes unanswered for
//   six presents is off: its damage waits, and it gets one commit per
//   answered callback until one comes in time again (or a pixel's, when
//   another output's commit needs it);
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
