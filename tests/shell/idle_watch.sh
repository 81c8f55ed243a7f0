# shellcheck shell=bash
# shellcheck disable=SC2154  # $watcher and IDLE_MS come from the sourcing test
# The watcher (cindrel --idle) on a real display, shared by tests/x11,
# tests/wayland and tests/desktops: when its saver starts, timed by the saver process's own
# start. The sourcing test sets IDLE_MS (the watcher's timeout, a test build's
# CINDREL_TEST_IDLE_MS) and $watcher (the pid of "cindrel --idle" itself), and
# defines key (a key typed through the display), nudge (the pointer moved by
# 3 px) and saver_shows (the saver's picture is on the screen). Needs common.sh
# and fail.

# uptime_cs: now, in hundredths of a second since boot: the clock a process's
# start time is counted on.
uptime_cs() {
    local up
    read -r up _ </proc/uptime
    echo $((10#${up/./}))
}

# started_cs PID: when that process started, on the same clock.
started_cs() {
    local stat fields
    read -r stat </proc/"$1"/stat
    # After the name in parentheses, the state is field 3; the start time is 22.
    read -ra fields <<<"${stat##*) }"
    echo $((fields[19] * 100 / $(getconf CLK_TCK)))
}

saver_pid() { pgrep -P "$watcher" -x cindrel; }
saver_runs() { saver_pid >/dev/null; }
no_saver() { ! saver_runs; }

# How much sooner than its timeout the display's own idle timer may fire: the
# clock's hundredth, and more where the sourcing test says so.
IDLE_SLACK_MS=${IDLE_SLACK_MS:-10}

# expect_start_after SINCE WHAT: a saver starts (within half a minute), and no
# sooner than a full timeout after SINCE (uptime_cs), within IDLE_SLACK_MS.
expect_start_after() {
    wait_for 600 saver_runs || fail "$2: no saver started: $(cat "$work/"*.log)"
    local at
    at=$(started_cs "$(saver_pid)")
    ((at * 10 >= $1 * 10 + IDLE_MS - IDLE_SLACK_MS)) ||
        fail "$2: a saver started $(((at - $1) * 10)) ms after it, the timeout is $IDLE_MS ms"
}

# end_by_key: a key ends the saver; when it was typed (just before) in $typed.
end_by_key() {
    wait_for 600 saver_shows || fail "the saver runs but does not show"
    typed=$(uptime_cs)
    key
    wait_for 200 no_saver || fail "a key did not end the saver"
}

# idle_scenarios SINCE: the watcher started at SINCE (uptime_cs) and stays idle.
idle_scenarios() {
    expect_start_after "$1" "idle from the watcher's start"
    wait_for 600 saver_shows || fail "the saver runs but does not show"
    pass "idle for the timeout ($IDLE_MS ms), and the saver shows"
    end_by_key
    pass "a key ends it"
    expect_start_after "$typed" "after the key"
    pass "no saver again before a full timeout since that key"

    end_by_key
    nap "$((IDLE_MS / 2000)).$(printf %03d $((IDLE_MS / 2 % 1000)))"
    local active after
    active=$(uptime_cs)
    key
    after=$(uptime_cs)
    (((after - typed) * 10 < IDLE_MS)) || fail "the key meant to come before the timeout came $(((after - typed) * 10)) ms after"
    expect_start_after "$active" "after a key before the timeout"
    pass "a key half a timeout in delays the start by a full timeout"

    # The nudge: the saver ignores it, the display counts it as input, and the
    # timeout passes again during the run; only the key that ends the run counts.
    wait_for 600 saver_shows || fail "the saver runs but does not show"
    nudge
    local run
    run=$(saver_pid)
    nap "$((IDLE_MS / 1000 + 1)).$(printf %03d $((IDLE_MS % 1000)))"
    [[ $(saver_pid) == "$run" ]] || fail "a 3 px nudge ended the saver, or another started"
    end_by_key
    expect_start_after "$typed" "after a nudge during the run"
    pass "a nudge during a run: the next start a full timeout after the key that ended it"
}

# start_inhibitor COMMAND...: the test client (tests/x11/inhibit_client.cpp)
# run by COMMAND, fed through fd 8; its pid in $inhibitor_pid.
start_inhibitor() {
    rm -f "$work/inhibit.in" "$work/inhibit.out"
    mkfifo "$work/inhibit.in"
    "$@" <"$work/inhibit.in" >"$work/inhibit.out" 2>&1 &
    inhibitor_pid=$!
    started+=("$inhibitor_pid")
    exec 8>"$work/inhibit.in"
}
inhibitor_said() { grep -q "^$1" "$work/inhibit.out"; }
# inhibitor COMMAND ANSWER: one command, and its answer awaited.
inhibitor() {
    echo "$1" >&8
    wait_for 200 inhibitor_said "$2" || fail "inhibit client, $1: $(cat "$work/inhibit.out")"
}

# screensaver_inhibitions INHIBITOR-COMMAND...: org.freedesktop.ScreenSaver,
# which the watcher owns here, inhibited by a client: no saver while it is
# held, one a full timeout after its release, and after its caller is killed.
screensaver_inhibitions() {
    local released
    # Held before the key that ends the run, so that no start can come first.
    start_inhibitor "$@"
    inhibitor inhibit cookie
    end_by_key
    # Nothing happens for two timeouts since the key.
    nap "$((IDLE_MS / 500)).$(printf %03d $((IDLE_MS * 2 % 1000)))"
    no_saver || fail "a saver started while an inhibition was held"
    released=$(uptime_cs)
    inhibitor release released
    expect_start_after "$released" "after UnInhibit"
    pass "no saver while ScreenSaver.Inhibit is held, one a full timeout after UnInhibit"

    inhibitor inhibit "cookie 2"
    end_by_key
    nap "$((IDLE_MS / 500)).$(printf %03d $((IDLE_MS * 2 % 1000)))"
    no_saver || fail "a saver started while the second inhibition was held"
    # The caller dies without giving it back: the bus tells the watcher.
    released=$(uptime_cs)
    send KILL "$(pgrep -P "$inhibitor_pid" || echo "$inhibitor_pid")"
    exec 8>&-
    expect_start_after "$released" "after the inhibiting caller was killed"
    pass "an inhibition whose caller is killed without UnInhibit is given back"
}

# second_watcher_refuses [RUNNER...]: a second `cindrel --idle`, run through
# RUNNER (as_user, for a throwaway user's session), ends at once with one line.
second_watcher_refuses() {
    local second
    second=$("$@" "$CINDREL" --idle 2>&1) && fail "a second watcher ran: $second"
    [[ $(wc -l <<<"$second") == 1 && $second == *"already runs"* ]] || fail "a second watcher said: $second"
    pass "a second watcher exits with one line: $second"
}
