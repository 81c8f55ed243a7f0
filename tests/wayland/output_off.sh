#!/usr/bin/env bash
# An output that answers no frame callbacks gets no presents piled on it: with
# its refresh dropped to 1 Hz (as good as off: sway's headless outputs keep
# repainting when powered down) the saver commits to it about once a second,
# not at every step; back at 60 Hz its presents resume, and a key still ends
# the run with the output as before. The commits are counted in the client's
# own protocol log (WAYLAND_DEBUG).
source "$(dirname "$0")/lib.sh" "$@"

start_sway
settings ColorA=1 ColorB=1 ColorE=9
start_saver WAYLAND_DEBUG=client
screen_changed || fail "no ball on the screen: $(tail -5 "$work/cindrel.log")"

commits() { grep -cE -- '-> wl_surface@[0-9]+\.commit\(\)' "$work/cindrel.log" || true; }
commits_beyond() { (($(commits) > $1)); }
refresh() { as_user swaymsg output HEADLESS-1 mode "${WIDTH}x${HEIGHT}@$1Hz" >/dev/null || fail "sway refused $1 Hz"; }

refresh 1
# The callback asked for before the change may still come at 60 Hz, and six
# presents go before an unanswered one counts: wait until half a second
# passes with one commit at most.
slowed() {
    local start
    start=$(commits)
    sleep 0.5
    (($(commits) - start <= 1))
}
wait_for 40 slowed || fail "the commits never slowed at 1 Hz"
before=$(commits)
# Nothing more than a commit at each of the output's frames for two seconds.
sleep 2
late=$(($(commits) - before))
((late <= 4)) || fail "$late commits in 2 s to an output refreshing once a second"
pass "at 1 Hz: $late commits in 2 s"

refresh 60
before=$(commits)
wait_for 400 commits_beyond $((before + 30)) || fail "back at 60 Hz, only $(($(commits) - before)) commits"
pass "back at 60 Hz: presents resume"
key
expect_ended "a key"
pass "a key ends it; the output as before"
