#pragma once
// The frame pacer's wait on X: a ppoll on the xcb connection and the
// termination pipe, with the step's deadline as its timeout, so input, an
// expose and a termination signal each end the wait at once. Every event read
// goes to the window's handler, in the order the server sent them. Shared by
// the saver's own window and the hack's foreign one.
#include <xcb/xcb.h>

#include <functional>

#include "platform/frame_pacer.h"

namespace cindrel::x11 {

class X11EventWait final : public FramePacer::Waiter {
public:
    // `handle`: each event read; `pending`: whether something arrived that the
    // step must see at once.
    X11EventWait(xcb_connection_t* connection, std::function<void(const xcb_generic_event_t&)> handle,
                 std::function<bool()> pending);

    // Returns when the next step is due, with the events that came meanwhile
    // handled; when no wait was due they are handled here, once.
    void pace(FramePacer& pacer);
    // Whether the server has gone (the connection broke).
    bool broken() const;

    FramePacer::Time now() override;
    bool waitUntil(FramePacer::Time deadline) override;

private:
    // Handles every event xcb holds or can read without waiting.
    void drain();

    xcb_connection_t* connection_;
    std::function<void(const xcb_generic_event_t&)> handle_;
    std::function<bool()> pending_;
    bool waited_ = false;
};

}  // namespace cindrel::x11
