#pragma once
// One saver on a display at a time.
//
// Implements:
// - take(): owns the X selection "CINDREL_SAVER" unless another process already
//   does; the check and the claim are one step under a server grab, so of two
//   savers started together exactly one wins;
// - the server frees the selection when its owner's connection closes, however
//   the process ends, so a crashed saver never keeps the next one away;
// - a connection of its own with an unmapped window as the owner;
// - without an X server (offscreen tests) every claim succeeds.
struct _XDisplay;

namespace cindrel::qt {

class X11SaverClaim {
public:
    // `useX`: whether there is an X server to talk to.
    explicit X11SaverClaim(bool useX) : useX_(useX) {}
    ~X11SaverClaim();
    X11SaverClaim(const X11SaverClaim&) = delete;
    X11SaverClaim& operator=(const X11SaverClaim&) = delete;

    // False when another saver shows on this display now.
    bool take();

private:
    bool useX_;
    _XDisplay* display_ = nullptr;
};

}  // namespace cindrel::qt
