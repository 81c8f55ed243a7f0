#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The watcher, cindrel --idle, on headless sway (KDE's idle timers there, sway
# 1.7 having no ext_idle_notifier_v1): idle for its timeout (a test build's
# milliseconds), the saver shows; a key ends it; the next start only a full
# timeout after that key, after a key before the timeout, and after a nudge
# during a run; none while org.freedesktop.ScreenSaver.Inhibit is held, one
# after UnInhibit or the caller's death; the same for a window holding
# zwp_idle_inhibitor_v1; a second watcher refuses in one line; SIGTERM ends it; the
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

# A window holding zwp_idle_inhibitor_v1: sway counts no idle while it shows.
idle_inhibitor=$test_home/bin/idle_inhibitor
put_as_user "$idle_inhibitor" 755 <"${IDLE_INHIBITOR:?the idle inhibitor (tests/wayland/CMakeLists.txt)}" ||
    fail "could not copy the idle inhibitor"
# The desktop as it shows now (with the window), once two shots agree.
settled() { shot "$work/one.rgb" && shot "$work/two.rgb" && cmp -s "$work/one.rgb" "$work/two.rgb"; }
new_baseline() {
    wait_for 200 settled || fail "the desktop does not settle (saver: $(saver_pid || echo none))"
    cp "$work/two.rgb" "$work/before.rgb"
}
# held_by_window: a new inhibiting window shows, and for two timeouts no saver starts.
# (Started under a run, so that no start can come before it holds.)
held_by_window() {
    wait_for 600 saver_shows || fail "the saver runs but does not show"
    start_inhibitor as_user "$idle_inhibitor"
    wait_for 200 inhibitor_said ready || fail "the idle inhibitor: $(cat "$work/inhibit.out")"
    end_by_key
    new_baseline
    nap "$((IDLE_MS / 500)).$(printf %03d $((IDLE_MS * 2 % 1000)))"
    no_saver || fail "a saver started while a visible window held an idle inhibitor"
}
held_by_window
released=$(uptime_cs)
inhibitor release released
expect_start_after "$released" "after the idle inhibitor was destroyed"
pass "no saver while a visible window holds zwp_idle_inhibitor_v1, one a full timeout after it is destroyed"
held_by_window
released=$(uptime_cs)
send KILL "$(pgrep -P "$inhibitor_pid" || echo "$inhibitor_pid")"
exec 8>&-
expect_start_after "$released" "after the inhibiting window's client was killed"
# The desktop without the window, for the saver's next showing: the run that
# came is ended first, as its ball never lets two shots agree.
end_by_key
new_baseline
pass "the inhibiting window's client killed: a saver a full timeout later"

second_watcher_refuses as_user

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
