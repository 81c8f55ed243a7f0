#pragma once
// The watcher's idle source on X11, and what it asks of the X server first.
//
// Implements:
// - X11IdleSource: the server's IDLETIME counter (XSync) with two alarms, one
//   when the counter reaches the timeout (Idle), one when input sets it back
//   below (Active); armed afresh by new alarms, so what the old ones said is
//   dropped; the server's own saver settings are never touched;
// - xscreensaverDaemonRuns: a window with _SCREENSAVER_VERSION under the
//   root, as xscreensaver-command finds the daemon;
// - serverBlanking: the server's own saver timeout and DPMS, in words for the
//   watcher's line at its start.
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <memory>
#include <string>

#include "platform/idle_source.h"

namespace cindrel::x11 {

class X11Connection;

class X11IdleSource final : public IdleSource {
public:
    // Null, with one line on standard error, where the server has no IDLETIME counter.
    static std::unique_ptr<X11IdleSource> open(const X11Connection& connection);
    ~X11IdleSource() override;

    void arm(std::chrono::milliseconds timeout) override;
    int fd() const override;
    bool prepare() override;
    bool dispatch(bool readable, std::vector<IdleEvent>& events) override;
    std::string lostText() const override;

private:
    X11IdleSource(const X11Connection& connection, std::uint8_t firstEvent, xcb_sync_counter_t counter)
        : connection_(connection), firstEvent_(firstEvent), counter_(counter) {}
    xcb_sync_alarm_t alarm(std::int64_t value, xcb_sync_testtype_t test);
    void dropAlarms();

    const X11Connection& connection_;
    std::uint8_t firstEvent_;
    xcb_sync_counter_t counter_;
    xcb_sync_alarm_t idleAlarm_ = 0, activeAlarm_ = 0;
    bool idleNow_ = false;  // said at arm, before any alarm
};

bool xscreensaverDaemonRuns(xcb_connection_t* connection, xcb_window_t root);

// Empty where the server blanks nothing by itself.
std::string serverBlanking(xcb_connection_t* connection);

}  // namespace cindrel::x11
