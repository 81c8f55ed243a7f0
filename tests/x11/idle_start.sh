#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Starting on idle without xscreensaver: xautolock -locknow starts "cindrel /s",
# a key ends it, and the server's screen-saver timeout is as it was. Started
# while the server's own saver shows, cindrel /s takes it down first, so its
# picture is the desktop and not the server's pattern.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
set_picture
xset s 600
settings ColorA=1 ColorB=0 ColorE=9

saver_window() { xdotool search --name '^Cindrel$' >/dev/null; }
no_saver_window() { ! saver_window; }
# The server's own saver: on, off or disabled.
server_saver() { "$PROBE" saver | sed 's/^saver \([a-z]*\),.*/\1/'; }

xautolock -time 10 -locker "$CINDREL /s" >"$work/xautolock.log" 2>&1 &
started+=($!)
# -locknow reaches a running xautolock only once it has set itself up, and one
# sent while it is still starting can go unanswered: ask until the saver shows.
# (While its locker runs, xautolock starts no second one.)
locknow() { xautolock -locknow >/dev/null 2>&1 && wait_for 40 saver_window; }
wait_for 10 locknow || fail "xautolock -locknow started no saver: $(cat "$work/xautolock.log")"
wait_for 200 screen_changed || fail "no ball on the screen"
# The run holds the server's saver off by a suspension of its own; the user's
# timeout is never written.
held_off || fail "the server's saver is not held off during the run"
[[ $(timeout_now) == 600 ]] || fail "screen-saver timeout $(timeout_now) during the run, expected 600"
pass "xautolock -locknow starts cindrel /s"
xdotool key a
wait_for 100 no_saver_window || fail "a key did not end the saver"
expect_restored 600
pass "a key ends it; timeout 600, desktop, grabs and cursor as before"

# The server's saver showing when the saver starts.
xset s activate
[[ $(server_saver) == on ]] || fail "the server's saver did not come on: $("$PROBE" saver)"
start_saver
[[ $(server_saver) != on ]] || fail "the server's saver still shows under the saver"
kept=$(differing "$work/before.rgb" "$work/now.rgb")
((kept < WIDTH * HEIGHT / 50)) || fail "the saver's picture differs from the desktop in $kept pixels"
xdotool key a
wait_exit 5
[[ $status == 0 ]] || fail "after a key: status $status"
expect_restored 600
pass "with the server's saver on, cindrel /s resets it and shows the desktop ($kept pixels differ)"
