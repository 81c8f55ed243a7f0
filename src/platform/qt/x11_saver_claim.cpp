/*
 * Claims the display through a selection and keeps the connection in display_ only on success.
 * That open connection is the claim: a further take() sees it and returns true at once, and the
 * destructor gives it up by closing it.
 */
#include "x11_saver_claim.h"

#include <X11/Xlib.h>

namespace cindrel::qt {

X11SaverClaim::~X11SaverClaim() {
    if (display_) XCloseDisplay(display_);
}

bool X11SaverClaim::take() {
    if (!useX_ || display_) return true;
    Display* display = XOpenDisplay(nullptr);
    // No second connection: nothing can be claimed, and nothing stops the run either.
    if (!display) return true;
    const Atom selection = XInternAtom(display, "CINDREL_SAVER", False);
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XGrabServer(display);
    const bool free = XGetSelectionOwner(display, selection) == None;
    if (free) XSetSelectionOwner(display, selection, owner, CurrentTime);
    XUngrabServer(display);
    XSync(display, False);
    // Ownership is read back, so a claim that did not take effect also ends in false.
    if (free && XGetSelectionOwner(display, selection) == owner) {
        display_ = display;
        return true;
    }
    XCloseDisplay(display);
    return false;
}

}  // namespace cindrel::qt
