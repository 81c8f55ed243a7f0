# shellcheck shell=bash
# shellcheck disable=SC2034  # $status, $xvfb_pid and $DISPLAY are set here for the sourcing test
# Shared by the shell tests (tests/x11, tests/qt, tests/wine): processes ended
# by pid with bounded waits, waits for a state in place of fixed sleeps, an
# Xvfb of the test's own, and screen shots.
# The sourcing library sets $work (a scratch folder), WIDTH and HEIGHT, and
# defines fail; its cleanup calls end_started.

: "${work:?the sourcing library makes the scratch folder \$work first}"
started=()     # pids to end when the test ends, in order
xvfb_pid=""    # ended last, after everything that draws on it
status=""      # set by wait_pid

# Running and not a zombie waiting to be reaped. (Builtins only: it is polled.)
running() {
    local stat
    { read -r stat </proc/"$1"/stat; } 2>/dev/null || return 1
    # The state follows the command's name in parentheses, which may hold anything.
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

# as_root COMMAND...: runs it with root's rights: as root, or through
# password-less sudo (never asking for a password).
as_root() {
    if ((EUID == 0)); then "$@"; else sudo -n "$@"; fi
}
can_be_root() { ((EUID == 0)) || sudo -n true 2>/dev/null; }

# send SIGNAL PID: sends it; a process of another user (one run as a throwaway
# user) gets it with root's rights.
send() {
    kill -s "$1" "$2" 2>/dev/null || { running "$2" && as_root kill -s "$1" "$2" 2>/dev/null; } || true
}

# end PID: asks it to end, waits 5 s at most, then kills it and reaps it.
end() {
    local i
    send TERM "$1"
    for ((i = 0; i < 50; i++)); do running "$1" || break; sleep 0.1; done
    if running "$1"; then
        send KILL "$1"
        for ((i = 0; i < 50; i++)); do running "$1" || break; sleep 0.1; done
    fi
    # One that could not be ended is not waited for: wait would never return.
    running "$1" || wait "$1" 2>/dev/null || true
}

# end_started: ends every process the test started, in order.
end_started() {
    local pid
    for pid in "${started[@]}"; do end "$pid"; done
}

pass() { echo "ok: $*"; }

# wait_for TRIES COMMAND...: runs COMMAND every 50 ms until it succeeds.
wait_for() {
    local tries=$1 i
    shift
    for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.05; done
    return 1
}

# nap SECONDS: sleeps without starting a process (for polls of a few
# milliseconds, where starting sleep would cost more than the wait).
nap_fd=""
nap() {
    [[ -n $nap_fd ]] || exec {nap_fd}<> <(:)
    read -r -t "$1" -u "$nap_fd" _ || true
}

# clock_us NAME: sets NAME to the microseconds since the epoch (no process started).
clock_us() { printf -v "$1" %s "${EPOCHREALTIME/[.,]/}"; }

# signal_bit PID FIELD SIGNAL: the signal's bit is set in that mask of
# /proc/PID/status (SigCgt: caught by a handler; ShdPnd: sent to the process
# and not yet taken by any of its threads).
signal_bit() {
    local key="" mask="" number
    number=$(kill -l "$3") || return 1
    { while read -r key mask; do [[ $key == "$2:" ]] && break; done </proc/"$1"/status; } 2>/dev/null
    [[ $key == "$2:" ]] && (((16#$mask >> (number - 1)) & 1))
}
# catches PID SIGNAL: the program has its handler for the signal in place.
catches() { signal_bit "$1" SigCgt "$2"; }
# taken PID SIGNAL: a signal sent to the process has been taken by one of its
# threads (its handler has started), or the process has gone.
taken() { ! running "$1" || ! signal_bit "$1" ShdPnd "$2"; }

# opening_fifo PID: the process is blocked opening a FIFO, waiting for the
# other end (the kernel's wait_for_partner).
opening_fifo() {
    local wchan
    { read -r wchan </proc/"$1"/wchan; } 2>/dev/null && [[ $wchan == wait_for_partner ]]
}

# wait_pid SECONDS PID: waits that long at most for PID to end; sets $status to
# its exit status, or to "running". (Not for $(...): a subshell cannot wait
# for the test's children.)
wait_pid() {
    local i
    status=running
    for ((i = 0; i < $1 * 20; i++)); do
        if ! running "$2"; then
            status=0
            wait "$2" || status=$?
            return 0
        fi
        sleep 0.05
    done
}

# -noreset: without it the server resets (and blanks its root) whenever its last client leaves.
# start_xvfb [OPTION...]: further Xvfb options, such as -extension NAME to leave one out.
# shellcheck disable=SC2120  # most tests need no options
start_xvfb() {
    # A file left by a server before this one would give its number.
    rm -f "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 "${WIDTH}x${HEIGHT}x24" -nolisten tcp -noreset "$@" \
        3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 200 grep -qs '^[0-9][0-9]*$' "$work/displayfd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=:$(cat "$work/displayfd")
    export DISPLAY
}

# shot FILE: the whole screen as raw 8-bit RGB.
shot() { import -window root -depth 8 "rgb:$1"; }

# differing A B: how many pixels differ between two shots.
differing() {
    compare -metric AE -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" "rgb:$2" null: 2>&1 || true
}

# changed_since SHOT: the screen now differs from that shot.
# announced FILE STATE: a test build's saver window has reached STATE ("shown",
# "first step", "ended"), as it announces them in FILE (CINDREL_TEST_ANNOUNCE).
announced() { grep -Fqx "$2" "$1" 2>/dev/null; }
# stepped_or_ended FILE PID: the saver has presented its first step, or ended.
stepped_or_ended() { announced "$1" "first step" || announced "$1" ended || ! running "$2"; }

changed_since() { shot "$work/now.rgb" && ! cmp -s "$work/now.rgb" "$1"; }
