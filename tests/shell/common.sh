# Shared by the shell tests (tests/x11, tests/qt, tests/wine): processes ended
# by pid with bounded waits, an Xvfb of the test's own, and screen shots.
# The sourcing library sets $work (a scratch folder), WIDTH and HEIGHT, and
# defines fail; its cleanup calls end_started, and remove_user when
# $test_user is set.

started=()     # pids to end when the test ends, in order
xvfb_pid=""    # ended last, after everything that draws on it

# Running and not a zombie waiting to be reaped.
running() { [[ -r /proc/$1/stat ]] && [[ $(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) != Z ]]; }

# end PID: asks it to end, waits 5 s at most, then kills it.
end() {
    local i
    kill -TERM "$1" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do running "$1" || break; sleep 0.1; done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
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

# make_user: a throwaway user, for programs that refuse to do their work as
# root; $test_user with its home in $test_home, removed when the test ends.
test_user=""
make_user() {
    test_user=cindrel-test-$$
    test_home=$work/home
    chmod 711 "$work"
    # useradd and userdel give up while another test holds the password file's lock: try again.
    wait_for 100 useradd --create-home --home-dir "$test_home" --shell /bin/sh "$test_user" 2>/dev/null ||
        fail "useradd $test_user"
}

# remove_user: ends the user's processes one by one, then removes the user.
remove_user() {
    local pid
    for pid in $(pgrep -u "$test_user" || true); do end "$pid"; done
    wait_for 100 userdel --force --remove "$test_user" 2>/dev/null || userdel --force "$test_user" || true
    test_user=""
}

# -noreset: without it the server resets (and blanks its root) whenever its last client leaves.
# start_xvfb [OPTION...]: further Xvfb options, such as -extension NAME to leave one out.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${WIDTH}x${HEIGHT}x24" -nolisten tcp -noreset "$@" \
        3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 200 grep -q '^[0-9][0-9]*$' "$work/displayfd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(cat "$work/displayfd")
}

# shot FILE: the whole screen as raw 8-bit RGB.
shot() { import -window root -depth 8 "rgb:$1"; }

# differing A B: how many pixels differ between two shots.
differing() {
    compare -metric AE -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" "rgb:$2" null: 2>&1 || true
}

# changed_since SHOT: the screen now differs from that shot.
changed_since() { shot "$work/now.rgb" && ! cmp -s "$work/now.rgb" "$1"; }
