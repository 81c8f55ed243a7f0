#!/usr/bin/env bash
# A compositor that keeps its buffers: between the saver and sway, a proxy of
# the test's own (release_proxy) hands every wl_buffer.release on 100 ms late
# for the run's first two seconds, so both of the output's buffers are held
# most of that time. The saver never writes into a buffer it has committed
# before the buffer's release has reached it (the proxy compares each one's
# memory at its release with its memory at its commit), and once releases
# come at once again the output shows a held step (a test build's
# CINDREL_TEST_HOLD) exactly as dumped: no damage was lost while it waited.
source "$(dirname "$0")/lib.sh" "$1" "$2"
PROXY=${3:?usage: held_buffers.sh path/to/cindrel path/to/pointer path/to/release_proxy}

start_sway
put_as_user "$test_home/bin/release_proxy" 755 <"$PROXY" || fail "could not copy the proxy for $test_user"
as_user "$test_home/bin/release_proxy" wayland-held 100 2000 >"$work/proxy.out" 2>&1 &
started+=($!)
wait_for 100 grep -q '^ready$' "$work/proxy.out" || fail "the proxy did not start: $(cat "$work/proxy.out")"

dump=$work/dump
mkdir -p "$dump" && chown "$test_user" "$dump"
settings ColorA=1 ColorB=1 ColorE=9
# 240 steps take four seconds at least: the step comes after the late releases.
steps=240
WAYLAND_DISPLAY=wayland-held start_cindrel CINDREL_TEST_SEED=42 CINDREL_TEST_STEPS=$steps CINDREL_TEST_HOLD=1 \
    CINDREL_TEST_DUMP="$dump" /s
wait_for 1200 test -f "$dump/step-$steps.ppm" || fail "no step $steps was dumped: $(cat "$work/cindrel.log")"
convert "$dump/step-$steps.ppm" -depth 8 "rgb:$work/step.rgb"
shows_step() { shot "$work/held.rgb" HEADLESS-1 && cmp -s "$work/held.rgb" "$work/step.rgb"; }
wait_for 100 shows_step || fail "the output shows step $steps with $(differing "$work/held.rgb" "$work/step.rgb") pixels wrong"
pass "after the late releases the output shows step $steps as dumped"

key
wait_exit 20
[[ $status == 0 ]] || fail "a key: status $status: $(cat "$work/cindrel.log")"
wait_for 100 grep -q '^commits ' "$work/proxy.out" || fail "the proxy saw no end of the run: $(cat "$work/proxy.out")"
read -r _ commits _ releases _ late _ written <<<"$(grep '^commits ' "$work/proxy.out")"
((written == 0)) || fail "$written buffers written while held: $(grep -m3 'written while held' "$work/proxy.out")"
# Enough late releases that both buffers were often held together.
((late >= 10)) || fail "only $late of $releases releases were late: the test held too little"
pass "$commits commits, $late of $releases releases late: no buffer written while held"
