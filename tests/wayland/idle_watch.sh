#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The watcher, cindrel --idle, on headless sway (KDE's idle timers there, sway
# 1.7 having no ext_idle_notifier_v1): idle for its timeout (a test build's
# milliseconds), the saver shows; a key ends it; the next start only a full
# timeout after that key, after a key before the timeout, and after a nudge
# during a run; none while org.freedesktop.ScreenSaver.Inhibit is held, one
# after UnInhibit or the caller's death; a second watcher refuses in one line; SIGTERM ends it; the
# compositor gone, one line and status 1.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/../shell/idle_watch.sh"

IDLE_MS=2500
start_sway
settings ColorA=1 ColorB=0 ColorE=9
start_pointer

nudge() { pointer move 3 0; }
saver_shows() { screen_changed; }

# The user's session bus, where sd-bus finds it ($XDG_RUNTIME_DIR/bus); the
# watcher owns org.freedesktop.ScreenSaver there.
as_user dbus-daemon --session --address="unix:path=$runtime/bus" --nofork --nopidfile >"$work/bus.log" 2>&1 &
started+=($!)
wait_for 200 test -S "$runtime/bus" || fail "no session bus: $(cat "$work/bus.log")"
inhibit_client=$test_home/bin/inhibit_client
put_as_user "$inhibit_client" 755 <"${INHIBIT_CLIENT:?the inhibit client (tests/x11/CMakeLists.txt)}" ||
    fail "could not copy the inhibit client"

since=$(uptime_cs)
start_cindrel CINDREL_TEST_IDLE_MS=$IDLE_MS --idle
wait_for 200 grep -q 'the saver starts' "$work/cindrel.log" || fail "the watcher did not start: $(cat "$work/cindrel.log")"
watcher=$(pgrep -o -u "$test_user" -x cindrel)
idle_scenarios "$since"
screensaver_inhibitions as_user "$inhibit_client"

second=$(as_user "$CINDREL" --idle 2>&1) && fail "a second watcher ran: $second"
[[ $(wc -l <<<"$second") == 1 && $second == *"already runs"* ]] || fail "a second watcher said: $second"
pass "a second watcher exits with one line: $second"

wait_for 600 saver_shows || fail "no saver shows for the signal"
run=$(saver_pid)
send TERM "$watcher"
wait_exit 10
[[ $status == 0 ]] || fail "after SIGTERM: watcher status $status: $(cat "$work/cindrel.log")"
! running "$run" || fail "the saver outlived the watcher"
pass "SIGTERM ends the watcher and its saver (status 0)"

start_cindrel CINDREL_TEST_IDLE_MS=600000 --idle
wait_for 200 grep -q 'the saver starts' "$work/cindrel.log" || fail "the watcher did not start: $(cat "$work/cindrel.log")"
end "$sway_pid"
wait_exit 10
[[ $status == 1 ]] || fail "the compositor gone: watcher status $status"
grep -q "^cindrel: the Wayland compositor at WAYLAND_DISPLAY=$WAYLAND_DISPLAY went away" "$work/cindrel.log" ||
    fail "the compositor gone, the watcher said: $(cat "$work/cindrel.log")"
pass "the compositor gone: one line, status 1"
