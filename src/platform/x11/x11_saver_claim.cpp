#include "x11_saver_claim.h"

#include <cstdint>
#include <cstring>

#include "xcb_reply.h"

namespace cindrel::x11 {

X11SaverClaim::X11SaverClaim(xcb_connection_t* connection, xcb_window_t root, const char* selection)
    : connection_(connection), root_(root),
      asked_(xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(selection)), selection)) {}

X11SaverClaim::~X11SaverClaim() {
    if (!answered_) xcb_discard_reply(connection_, asked_.sequence);
    if (ownerAsked_) {
        xcb_discard_reply(connection_, ownerAsked_->sequence);
        xcb_ungrab_server(connection_);
    }
    if (checkAsked_) xcb_discard_reply(connection_, checkAsked_->sequence);
    // The selection goes with its owner window.
    if (owner_) xcb_destroy_window(connection_, owner_);
    xcb_flush(connection_);
}

bool X11SaverClaim::take() {
    if (held_) return true;
    ask();
    return claim() && held();
}

void X11SaverClaim::ask() {
    if (held_ || ownerAsked_ || checkAsked_) return;
    if (!answered_) {
        const auto atom = reply(xcb_intern_atom_reply(connection_, asked_, nullptr));
        answered_ = true;
        if (atom) atom_ = atom->atom;
    }
    if (atom_ == XCB_NONE) return;
    if (!owner_) {
        owner_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, owner_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    xcb_grab_server(connection_);
    ownerAsked_ = xcb_get_selection_owner(connection_, atom_);
}

bool X11SaverClaim::claim() {
    if (held_ || checkAsked_) return true;
    ask();
    // A server that answers nothing: nothing can be claimed, and nothing stops the run either.
    if (!ownerAsked_) return true;
    const auto owner = reply(xcb_get_selection_owner_reply(connection_, *ownerAsked_, nullptr));
    ownerAsked_.reset();
    const bool free = !owner || owner->owner == XCB_NONE;
    if (free) xcb_set_selection_owner(connection_, owner_, atom_, XCB_CURRENT_TIME);
    xcb_ungrab_server(connection_);
    if (free) checkAsked_ = xcb_get_selection_owner(connection_, atom_);
    return free;
}

bool X11SaverClaim::held() {
    if (held_ || (answered_ && atom_ == XCB_NONE)) return true;
    if (!checkAsked_) return false;
    const auto owner = reply(xcb_get_selection_owner_reply(connection_, *checkAsked_, nullptr));
    checkAsked_.reset();
    held_ = owner && owner->owner == owner_;
    return held_;
}

}  // namespace cindrel::x11
