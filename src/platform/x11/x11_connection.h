#pragma once
// The program's one connection to the X server named by DISPLAY, with the
// screen it names (":0.1" is screen 1), for everything a run asks of X.
#include <xcb/xcb.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace cindrel::x11 {

class X11Connection {
public:
    // Connects; ok() says whether it worked.
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool ok() const { return screen_ != nullptr; }
    xcb_connection_t* get() const { return connection_; }
    const xcb_screen_t& screen() const { return *screen_; }
    xcb_window_t root() const { return screen_->root; }
    // A round trip: every request sent before has been processed.
    void sync() const;
    // Whether the server has gone since the connection was made (or it never came).
    bool lost() const { return !connection_ || xcb_connection_has_error(connection_) != 0; }

private:
    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
};

// Whether `connection` reached the X server DISPLAY names; when not, says why
// in one line on standard error (DISPLAY unset, or its server not answering).
bool displayOpen(const X11Connection& connection);

// What a run says when the X server went away under it: "the X server of
// display :N went away".
std::string connectionLostText();

// Thrown where a start cannot go on because the server went away.
class ConnectionLost : public std::runtime_error {
public:
    ConnectionLost() : std::runtime_error(connectionLostText()) {}
};

}  // namespace cindrel::x11
