#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The watcher, cindrel --idle, on X11: idle for its timeout (a test build's
# milliseconds), the saver shows; a key ends it; the next start only a full
# timeout after that key, after a key before the timeout, and after a nudge
# during a run; none while org.freedesktop.ScreenSaver.Inhibit is held, one
# after UnInhibit or the caller's death; a second watcher refuses in one line; SIGTERM ends the watcher
# and its saver; the server gone, one line and status 1; beside xscreensaver's
# daemon it refuses.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/../shell/idle_watch.sh"

IDLE_MS=2500
start_xvfb
set_picture
settings ColorA=1 ColorB=0 ColorE=9

key() { xdotool key a; }
nudge() { xdotool mousemove_relative 3 0; }
saver_shows() { xdotool search --onlyvisible --name '^Cindrel$' >/dev/null 2>&1 && screen_changed; }

# A session bus of the test's own, where the watcher owns org.freedesktop.ScreenSaver.
dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --nofork --nopidfile >"$work/bus.log" 2>&1 &
started+=($!)
wait_for 200 test -S "$XDG_RUNTIME_DIR/bus" || fail "no session bus: $(cat "$work/bus.log")"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus

since=$(uptime_cs)
CINDREL_TEST_IDLE_MS=$IDLE_MS "$CINDREL" --idle >"$work/watcher.log" 2>&1 &
watcher=$!
started+=("$watcher")
idle_scenarios "$since"
screensaver_inhibitions "${INHIBIT_CLIENT:?the inhibit client (tests/x11/CMakeLists.txt)}"

# A second watcher on the same display.
second_watcher_refuses

# SIGTERM while a saver shows: both end, the watcher with status 0.
wait_for 600 saver_shows || fail "no saver shows for the signal"
run=$(saver_pid)
kill -TERM "$watcher"
wait_pid 10 "$watcher"
[[ $status == 0 ]] || fail "after SIGTERM: watcher status $status: $(cat "$work/watcher.log")"
! running "$run" || fail "the saver outlived the watcher"
lines=$(wc -l <"$work/watcher.log")
((lines == 1)) || fail "the watcher said more than its first line: $(cat "$work/watcher.log")"
pass "SIGTERM ends the watcher and its saver (status 0)"

# The server gone under a watcher.
CINDREL_TEST_IDLE_MS=600000 "$CINDREL" --idle >"$work/watcher.log" 2>&1 &
watcher=$!
started+=("$watcher")
wait_for 200 grep -q 'the saver starts' "$work/watcher.log" || fail "the watcher did not start: $(cat "$work/watcher.log")"
end "$xvfb_pid"
xvfb_pid=""
wait_pid 10 "$watcher"
[[ $status == 1 ]] || fail "the server gone: watcher status $status"
grep -q "^cindrel: the X server of display \"$DISPLAY\" went away$" "$work/watcher.log" ||
    fail "the server gone, the watcher said: $(cat "$work/watcher.log")"
pass "the X server gone: one line, status 1"

# xscreensaver's daemon, as an ordinary user, on a new server.
start_xvfb
make_user
daemon_settings
start_daemon
refused=$("$CINDREL" --idle 2>&1) && fail "the watcher ran beside xscreensaver's daemon: $refused"
[[ $(wc -l <<<"$refused") == 1 && $refused == *"xscreensaver's daemon runs"* ]] || fail "beside the daemon: $refused"
pass "beside xscreensaver's daemon the watcher refuses: $refused"
