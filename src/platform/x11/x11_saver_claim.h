#pragma once
// One saver on a display at a time (and one watcher, --idle).
//
// Implements:
// - take(): owns the X selection "CINDREL_SAVER" (the watcher's:
//   "CINDREL_IDLE") unless another process already does; the check and the claim are one step under a server grab, so of two
//   savers started together exactly one wins;
// - the server frees the selection when its owner's connection closes, however
//   the process ends, so a crashed saver never keeps the next one away;
// - an unmapped window of the run's connection as the owner;
// - the same step in three stages (ask, claim, held), for a start that sends
//   other questions in the round trips between them; take() is all three.
#include <xcb/xcb.h>

#include <optional>

namespace cindrel::x11 {

class X11SaverClaim {
public:
    static constexpr const char* kSaver = "CINDREL_SAVER";
    static constexpr const char* kWatcher = "CINDREL_IDLE";

    // Asks for the selection's atom, read at the first take().
    X11SaverClaim(xcb_connection_t* connection, xcb_window_t root, const char* selection = kSaver);
    ~X11SaverClaim();
    X11SaverClaim(const X11SaverClaim&) = delete;
    X11SaverClaim& operator=(const X11SaverClaim&) = delete;

    // False when another saver shows (another watcher runs) on this display now.
    bool take();
    // Under a server grab, asks who owns the selection; nothing is awaited.
    void ask();
    // Reads the owner ask() asked for (a round trip); when there is none, claims
    // the selection, lets the server go and asks again, unawaited. False when
    // another process owns it.
    bool claim();
    // Whether the selection is this process's: the answer to claim()'s question.
    bool held();

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_intern_atom_cookie_t asked_;
    bool answered_ = false;
    xcb_atom_t atom_ = XCB_NONE;
    xcb_window_t owner_ = 0;
    std::optional<xcb_get_selection_owner_cookie_t> ownerAsked_;  // under the grab
    std::optional<xcb_get_selection_owner_cookie_t> checkAsked_;  // after the claim
    bool held_ = false;
};

}  // namespace cindrel::x11
