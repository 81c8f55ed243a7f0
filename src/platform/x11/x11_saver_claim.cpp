#include "x11_saver_claim.h"

#include <cstdint>
#include <cstring>

#include "xcb_reply.h"

namespace cindrel::x11 {

namespace {

xcb_window_t selectionOwner(xcb_connection_t* c, xcb_atom_t selection) {
    const auto owner = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner ? owner->owner : XCB_NONE;
}

}  // namespace

X11SaverClaim::X11SaverClaim(xcb_connection_t* connection, xcb_window_t root, const char* selection)
    : connection_(connection), root_(root),
      asked_(xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(selection)), selection)) {}

X11SaverClaim::~X11SaverClaim() {
    if (!answered_) xcb_discard_reply(connection_, asked_.sequence);
    // The selection goes with its owner window.
    if (owner_) xcb_destroy_window(connection_, owner_);
    xcb_flush(connection_);
}

bool X11SaverClaim::take() {
    if (held_) return true;
    if (!answered_) {
        const auto atom = reply(xcb_intern_atom_reply(connection_, asked_, nullptr));
        answered_ = true;
        if (atom) atom_ = atom->atom;
    }
    // A server that answers nothing: nothing can be claimed, and nothing stops the run either.
    if (atom_ == XCB_NONE) return true;
    if (!owner_) {
        owner_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, owner_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    xcb_grab_server(connection_);
    const bool free = selectionOwner(connection_, atom_) == XCB_NONE;
    if (free) xcb_set_selection_owner(connection_, owner_, atom_, XCB_CURRENT_TIME);
    xcb_ungrab_server(connection_);
    held_ = free && selectionOwner(connection_, atom_) == owner_;
    return held_;
}

}  // namespace cindrel::x11
