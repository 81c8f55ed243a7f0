#!/usr/bin/env bash
# One saver per session, whatever the runtime folder: three savers started at
# once give exactly one run, with XDG_RUNTIME_DIR the user's own, unset,
# /proc, another user's folder, or a shared folder where another user has
# planted a link and holds a lock of a world-writable file; the planted link
# is never followed. Another user holding the lock's socket name is said in
# one line, and the saver runs.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
display=$runtime/$WAYLAND_DISPLAY
# The lock's name: the display's path, with each / as _.
lock_name=cindrel-${display//\//_}

# three_at_once [ENV-ARG...]: three savers started together with `env` ARGs;
# exactly one shows, the other two end at once with status 0; a key ends the one.
three_at_once() {
    local what=$1 pids=() pid i ended=0 shown=()
    shift
    for i in 1 2 3; do
        as_user env "$@" WAYLAND_DISPLAY="$display" "$CINDREL" /s >"$work/cindrel-$i.log" 2>&1 &
        pids+=($!)
        started+=($!)
    done
    wait_for 1200 screen_changed || fail "$what: no saver shows: $(cat "$work"/cindrel-*.log)"
    # The two kept away end at once; the one that shows runs on.
    two_ended() {
        local n=0 p
        for p in "${pids[@]}"; do running "$p" || n=$((n + 1)); done
        ((n >= 2))
    }
    wait_for 400 two_ended || true
    for i in 0 1 2; do
        pid=${pids[$i]}
        if running "$pid"; then
            shown+=("$pid")
        else
            wait_pid 1 "$pid"
            [[ $status == 0 ]] || fail "$what: a saver kept away ended with $status: $(cat "$work/cindrel-$((i + 1)).log")"
            ended=$((ended + 1))
        fi
    done
    ((ended == 2 && ${#shown[@]} == 1)) || fail "$what: $((3 - ended)) savers run at once"
    key
    cindrel_pid=${shown[0]}
    expect_ended "$what: a key"
    pass "$what: one saver of three runs, and a key ends it"
}

three_at_once "the user's own runtime folder"
three_at_once "XDG_RUNTIME_DIR unset" -u XDG_RUNTIME_DIR
three_at_once "XDG_RUNTIME_DIR=/proc" XDG_RUNTIME_DIR=/proc
mkdir -p "$work/root-runtime"
chmod 755 "$work/root-runtime"
three_at_once "another user's runtime folder" XDG_RUNTIME_DIR="$work/root-runtime"

# A shared folder: another user (root here) plants a dangling link where the
# lock file would be, and a 0666 file of its own locked beside it.
shared=$work/shared
mkdir -p "$shared"
chmod 1777 "$shared"
ln -s "$work/planted" "$shared/$lock_name.lock"
touch "$shared/cindrel-other.lock"
chmod 666 "$shared/cindrel-other.lock"
three_at_once "a shared folder with a planted link" XDG_RUNTIME_DIR="$shared"
[[ ! -e $work/planted ]] || fail "the planted link was followed"
pass "the planted link was not followed"

# The user's own folder with a link in the lock file's place: not followed,
# said in one line, and the lock of its own keeps one saver.
as_user ln -sfn "$test_home/elsewhere" "$runtime/$lock_name.lock"
three_at_once "a link in the user's own folder"
[[ ! -e $test_home/elsewhere ]] || fail "the link in the runtime folder was followed"
grep -h 'cannot be trusted' "$work"/cindrel-*.log >/dev/null || fail "the untrusted lock file was not said"
as_user rm -f "$runtime/$lock_name.lock"

# Another user holds the socket name of this user's lock: not obeyed silently.
uid=$(id -u "$test_user")
mkfifo "$work/squat.in"
python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0cindrel-lock-" + sys.argv[1] + "-cindrel-" + sys.argv[2])
s.listen(8)
print("ready", flush=True)
sys.stdin.read()
' "$uid" "${lock_name#cindrel-}" <"$work/squat.in" >"$work/squat.out" &
started+=($!)
exec 8>"$work/squat.in"
wait_for 100 grep -q '^ready$' "$work/squat.out" || fail "the squatter did not bind"
start_saver XDG_RUNTIME_DIR=/proc WAYLAND_DISPLAY="$display"
running "$cindrel_pid" || fail "a lock held by another user kept the saver away: $(cat "$work/cindrel.log")"
[[ $(grep -c 'another user' "$work/cindrel.log") == 1 ]] || fail "the other user's lock was not said once: $(cat "$work/cindrel.log")"
[[ $(wc -l <"$work/cindrel.log") == 1 ]] || fail "more than one line: $(cat "$work/cindrel.log")"
key
expect_ended "beside another user's lock"
exec 8>&-
pass "another user's lock is said in one line, and the saver runs"
