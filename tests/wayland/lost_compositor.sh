#!/usr/bin/env bash
# The compositor killed (SIGKILL) at a random moment of a /s start, many
# times, and at a random moment of a run: the program never aborts nor hangs
# nor repeats itself; it ends with status 1 and one line, wherever it was:
# before its connection (no compositor answers), while it binds the globals,
# captures the outputs or shows its surfaces, or once the ball moves. A
# compositor that exits in order during a run ends it too, with status 0 or 1
# and one line at most. The saver's lock file, left behind each time, keeps
# no later saver away.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
settings ColorA=1 ColorB=0 ColorE=9

# How long a start takes here, so the random moments cover all of it.
t0="" t1=""
start_cindrel /s
clock_us t0
wait_for 200 screen_changed || fail "no ball on the screen: $(cat "$work/cindrel.log")"
clock_us t1
start_ms=$(((t1 - t0) / 1000))
key
expect_ended "a key"
span=$((start_ms * 3 / 2 + 20))

# end_compositor HOW: kills it (KILL: $compositor, found beforehand so that
# the kill is quick) or has it exit (exit), and waits until it has gone.
end_compositor() {
    if [[ $1 == KILL ]]; then
        send KILL "$compositor"
    else
        as_user swaymsg exit >/dev/null 2>&1 || true
    fi
    # The compositor itself gone is what counts; runuser, which started it,
    # may take a while longer on a loaded machine to close its session.
    wait_for 200 gone "$compositor" ||
        fail "the compositor did not end ($1): $(grep '^State' "/proc/$compositor/status" 2>/dev/null || true)"
    wait_pid 30 "$sway_pid"
}
gone() { ! running "$1"; }

# when | how the compositor ends | the latest moment, in ms after the start
# or after the first frame
cases=("start|KILL|$span" "run|KILL|300" "run|exit|300")
rounds=${CINDREL_LOST_COMPOSITOR_ROUNDS:-10}
declare -A lines=()
for ((round = 0; round < rounds; round++)); do
    for case in "${cases[@]}"; do
        IFS='|' read -r when how latest <<<"$case"
        [[ $round == 0 && $case == "${cases[0]}" ]] || start_sway
        # This round's compositor: runuser's child (or, run as the invoking
        # user, the process start_sway started), never one an earlier round
        # left to be reaped.
        compositor=$(pgrep -P "$sway_pid" -x sway || echo "$sway_pid")
        start_cindrel /s
        [[ $when == start ]] ||
            wait_for 200 screen_changed || fail "$when: no ball on the screen: $(cat "$work/cindrel.log")"
        delay=$((RANDOM % latest))
        nap "$(printf '0.%03d' "$delay")"
        end_compositor "$how"
        what="compositor ended ($how) $delay ms after the $when"
        wait_exit 10
        [[ $status != running ]] || fail "$what: still running: $(head -c 2000 "$work/cindrel.log")"
        said=$(wc -l <"$work/cindrel.log")
        if [[ $how == KILL ]]; then
            [[ $status == 1 && $said == 1 ]] || fail "$what: status $status, output $(head -c 2000 "$work/cindrel.log")"
            lines[$(cat "$work/cindrel.log")]=1
        else
            [[ ($status == 0 || $status == 1) && $said -le 1 ]] ||
                fail "$what: status $status, output $(head -c 2000 "$work/cindrel.log")"
            lines["(exit) status $status: $(cat "$work/cindrel.log")"]=1
        fi
    done
done
pass "$((rounds * ${#cases[@]})) runs with the compositor ended under them (the start: $start_ms ms): none hung or crashed; the lines: $(printf '"%s" ' "${!lines[@]}")"

# After all that, a saver starts and ends as ever on the same display name.
start_sway
start_saver
key
expect_ended "a key after the compositor came back"
pass "the lock file left behind keeps no saver away"
