#!/usr/bin/env bash
# A compositor that keeps its buffers: between the saver and sway, a proxy of
# the test's own (release_proxy) hands every wl_buffer.release on 100 ms late
# for the run's first two seconds, so both of the output's buffers are held
# most of that time. The saver never writes into a buffer it has committed
# before the buffer's release has reached it (the proxy compares each one's
# memory at its release with its memory at its commit), and once releases
# come at once again the output shows a held step (a test build's
# CINDREL_TEST_HOLD) exactly as dumped: no damage was lost while it waited.
# On one output, then on two side by side: there the buffers of both outputs
# lie in the same two images (an output the ball is not on still gives up the
# other image at each step), and each output shows its own part of the step.
source "$(dirname "$0")/lib.sh" "$1" "$2"
PROXY=${3:?usage: held_buffers.sh path/to/cindrel path/to/pointer path/to/release_proxy}

start_sway
put_as_user "$test_home/bin/release_proxy" 755 <"$PROXY" || fail "could not copy the proxy for $test_user"
as_user "$test_home/bin/release_proxy" wayland-held 100 2000 >"$work/proxy.out" 2>&1 &
started+=($!)
wait_for 100 grep -q '^ready$' "$work/proxy.out" || fail "the proxy did not start: $(cat "$work/proxy.out")"
settings ColorA=1 ColorB=1 ColorE=9

# held_run LABEL TAG OUTPUT...: a run through the proxy, its held step compared
# on each output (all WIDTH x HEIGHT, side by side in the order given).
held_run() {
    local label=$1 dump=$work/dump-$2 steps=240 x=0 name runs_before
    shift 2
    mkdir -p "$dump" && chown "$test_user" "$dump"
    runs_before=$(grep -c '^commits ' "$work/proxy.out" || true)
    # 240 steps take four seconds at least: the step comes after the late releases.
    WAYLAND_DISPLAY=wayland-held start_cindrel CINDREL_TEST_SEED=42 CINDREL_TEST_STEPS=$steps CINDREL_TEST_HOLD=1 \
        CINDREL_TEST_DUMP="$dump" /s
    wait_for 1200 test -f "$dump/step-$steps.ppm" || fail "$label: no step $steps was dumped: $(cat "$work/cindrel.log")"
    shows_step() { shot "$work/held.rgb" "$1" && cmp -s "$work/held.rgb" "$work/step.rgb"; }
    for name in "$@"; do
        convert "$dump/step-$steps.ppm" -crop "${WIDTH}x$HEIGHT+$x+0" +repage -depth 8 "rgb:$work/step.rgb"
        wait_for 100 shows_step "$name" ||
            fail "$label: $name shows step $steps with $(differing "$work/held.rgb" "$work/step.rgb") pixels wrong"
        x=$((x + WIDTH))
    done
    pass "$label: after the late releases every output shows step $steps as dumped"

    key
    wait_exit 20
    [[ $status == 0 ]] || fail "$label: a key: status $status: $(cat "$work/cindrel.log")"
    more_runs() { (($(grep -c '^commits ' "$work/proxy.out") > runs_before)); }
    wait_for 100 more_runs || fail "$label: the proxy saw no end of the run: $(cat "$work/proxy.out")"
    read -r _ commits _ releases _ late _ written <<<"$(grep '^commits ' "$work/proxy.out" | tail -1)"
    ((written == 0)) || fail "$label: $written buffers written while held: $(grep -m3 'written while held' "$work/proxy.out")"
    # Enough late releases that both buffers were often held together.
    ((late >= 10)) || fail "$label: only $late of $releases releases were late: the test held too little"
    pass "$label: $commits commits, $late of $releases releases late: no buffer written while held"
    restored() { shot "$work/now.rgb" "$1" && cmp -s "$work/now.rgb" "$work/picture.rgb"; }
    for name in "$@"; do
        wait_for 100 restored "$name" || fail "$label: $name did not come back"
    done
}

held_run "one output" one HEADLESS-1
as_user swaymsg create_output >/dev/null
as_user swaymsg output HEADLESS-2 resolution "${WIDTH}x${HEIGHT}" position "$WIDTH" 0 bg "$work/picture.png" fill \
    >/dev/null || fail "sway refused the second output"
wait_for 200 restored HEADLESS-2 || fail "HEADLESS-2 does not show the picture"
held_run "two outputs side by side" two HEADLESS-1 HEADLESS-2

# A compositor that never lets a buffer go (here: for a minute, far longer
# than the run): the saver waits for each release a bounded time, so it steps
# on, slowly, and a key still ends the run at once.
as_user "$test_home/bin/release_proxy" wayland-kept 60000 60000 >"$work/kept.out" 2>&1 &
started+=($!)
wait_for 100 grep -q '^ready$' "$work/kept.out" || fail "the second proxy did not start: $(cat "$work/kept.out")"
rm -f "$test_home/announced"
WAYLAND_DISPLAY=wayland-kept start_cindrel CINDREL_TEST_ANNOUNCE="$test_home/announced" /s
wait_for 1200 stepped_or_ended "$test_home/announced" "$cindrel_pid" || true
announced "$test_home/announced" "first step" ||
    fail "kept buffers: no first step: $(cat "$work/cindrel.log")"
# Steps go on past the first few commits, whose buffers are all held.
nap 2
key
wait_exit 10
[[ $status == 0 ]] || fail "kept buffers: a key: status $status: $(cat "$work/cindrel.log")"
pass "a compositor that keeps every buffer: the saver steps on, and a key ends the run"
