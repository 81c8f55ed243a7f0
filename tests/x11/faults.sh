#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# A hostile day: kills at every stage, overlapping runs, another client holding
# the input, Qt's own options on the command line. After each case nothing may
# be left behind: the X server's screen saver starts again after idle (no
# suspension survives, the timeout is the user's), keyboard and pointer are
# free, the cursor shows. Every case runs, and each one's finding is printed.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
set_picture
settings ColorA=1 ColorB=0 ColorE=9
readonly user_timeout=600

# launch NAME ARGS...: starts the program; its pid in ${pid[NAME]}, its output in $work/NAME.log.
declare -A pid
launch() {
    local name=$1
    shift
    "$CINDREL" "$@" >"$work/$name.log" 2>&1 &
    pid[$name]=$!
    started+=("$!")
}

grabs() { "$PROBE" grab || true; }
saver_up() { [[ $(grabs) == "keyboard held, pointer held" ]] && shown Cindrel; }

# exits NAME SECONDS STATUS: NAME has ended within that long, with that status.
exits() {
    wait_pid "$2" "${pid[$1]}"
    [[ $status == "$3" ]] || { problem "$1: status $status, expected $3: $(head -c 300 "$work/$1.log")"; return 1; }
}

problems=()
problem() { problems+=("$*"); }

# What a case left behind, in one line; the same line for every case when all is well.
left_behind() {
    local timeout
    timeout=$("$PROBE" saver | sed 's/.*timeout //')
    echo "timeout $timeout, saver $("$PROBE" blanks 2 || true), $(grabs), $("$PROBE" cursor || true)"
}
readonly clean="timeout $user_timeout, saver blanks, keyboard free, pointer free, cursor visible"

# The cases. Each acts, notes what went wrong with `problem`, and leaves nothing of its own running.

kill_during_run() {
    launch s /s
    wait_for 100 saver_up || problem "no saver up"
    kill -KILL "${pid[s]}"
    exits s 3 137
}

kill_during_configure() {
    launch c /c
    wait_for 200 shown 'Cindrel Setup' || problem "no settings dialog"
    kill -KILL "${pid[c]}"
    exits c 3 137
}

kill_during_password() {
    launch a /a
    wait_for 200 shown 'Cindrel Setup' || problem "no message box"
    kill -KILL "${pid[a]}"
    exits a 3 137
}

# The later one ends at once and leaves the first one running, grabs and all.
two_runs() {
    launch first /s
    wait_for 100 saver_up || problem "no first saver up"
    launch second /s
    exits second 2 0 || end "${pid[second]}"
    { running "${pid[first]}" && saver_up; } || problem "the first saver is no longer up"
    xdotool key a
    exits first 3 0
}

# Started in the same instant: exactly one shows, the other ends at once.
one_up_one_gone() {
    local ended=0 name
    for name in one other; do running "${pid[$name]}" || ended=$((ended + 1)); done
    ((ended == 1)) && saver_up
}
two_runs_together() {
    launch one /s
    launch other /s
    wait_for 100 one_up_one_gone || problem "not one saver up and the other ended: $(grabs)"
    xdotool key a
    exits one 3 0
    exits other 3 0
}

# configure_and_run FIRST_TO_CLOSE: /s started while /c is open; either may close first.
configure_and_run() {
    launch c /c
    wait_for 200 shown 'Cindrel Setup' || problem "no settings dialog"
    launch s /s
    wait_for 100 saver_up || problem "no saver over the dialog"
    if [[ $1 == dialog ]]; then
        kill -TERM "${pid[c]}"
        exits c 3 0
        saver_up || problem "the saver lost its grabs when the dialog closed"
        xdotool key a
        exits s 3 0
    else
        xdotool key a
        exits s 3 0
        kill -TERM "${pid[c]}"
        exits c 3 0
    fi
}
dialog_closed_first() { configure_and_run dialog; }
saver_ended_first() { configure_and_run saver; }

# keys_behind: the application behind the saver, started and ready; its count in $work/keys.
keys_behind() {
    "$PROBE" keys "$1" >"$work/keys" &
    started+=("$!")
    keys_pid=$!
    wait_for 100 grep -q ready "$work/keys" || problem "no window behind"
}
keys_received() {
    wait_pid 10 "$keys_pid"
    sed -n 's/ keys$//p' "$work/keys"
}

# The keyboard stays held by another client: the run ends by itself, with
# status 1 and one line saying why.
keyboard_held() {
    "$PROBE" hold-keyboard 3 >"$work/holder" &
    started+=("$!")
    wait_for 100 grep -q held "$work/holder" || problem "the holder got no grab"
    launch s /s
    exits s 3 1 || end "${pid[s]}"
    [[ $(wc -l <"$work/s.log") == 1 ]] || problem "says: $(cat "$work/s.log")"
}

# Held only for a moment (a menu closing, a drag ending), less than the bound
# the saver waits for: both grabs are taken once it lets go, and the first key ends the run and reaches nothing behind.
input_held_briefly() {
    keys_behind 8
    "$PROBE" hold-input 0.6 >"$work/holder" &
    started+=("$!")
    local holder=$!
    wait_for 100 grep -q held "$work/holder" || problem "the holder got no grab"
    launch s /s
    # Until the holder lets go, the grabs seen held are its own.
    wait_pid 3 "$holder"
    wait_for 100 saver_up || problem "after the holder let go: $(grabs)"
    xdotool key h
    exits s 3 0 || end "${pid[s]}"
    keys=$(keys_received)
    [[ $keys == 0 ]] || problem "the window behind got ${keys:-no count of} keys"
}

# cindrel /s & sleep 1; cindrel /s & sleep 3; kill %1; xdotool type hello: no
# saver is left covering the screen, so the keys go to the application, as
# typed. Here each step waits for the state the sleeps gave time for: the first
# saver up, the second ended at once (the first holds the claim).
second_saver_then_kill_first() {
    keys_behind 8
    launch first /s
    wait_for 100 saver_up || problem "no first saver up"
    launch second /s
    exits second 3 0 || end "${pid[second]}"
    kill -TERM "${pid[first]}"
    exits first 3 0
    (($(windows Cindrel) == 0)) || problem "a saver still covers the screen after the first was killed"
    xdotool type hello
    [[ $(keys_received) == 5 ]] || problem "the application behind got $(cat "$work/keys")"
}

# qt_option OPTION...: Qt's own options are not the program's; the saver shows
# on DISPLAY as ever, and a key ends it.
qt_option() {
    launch s /s "$@"
    wait_for 100 saver_up || problem "no saver on the display"
    xdotool key a
    exits s 3 0 || end "${pid[s]}"
}

# action | what it does
cases=(
    "kill_during_run|SIGKILL during /s"
    "kill_during_configure|SIGKILL during /c"
    "kill_during_password|SIGKILL during /a"
    "two_runs|a second /s while one runs"
    "two_runs_together|two /s started together"
    "dialog_closed_first|/s while /c is open, the dialog closed first"
    "saver_ended_first|/s while /c is open, the saver ended first"
    "keyboard_held|another client holds the keyboard as /s starts"
    "input_held_briefly|another client holds keyboard and pointer for 0.6 s as /s starts"
    "second_saver_then_kill_first|a second /s, the first killed, then typing"
    "qt_option -platform offscreen|/s -platform offscreen"
    "qt_option -display :65000|/s -display :65000 (no such server)"
)
failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r action what <<<"$case"
    xset s "$user_timeout"
    problems=()
    # shellcheck disable=SC2086  # an action is a function and its arguments
    $action || true
    end_started
    started=()
    found=$(left_behind)
    [[ $found == "$clean" ]] || problem "left behind: $found"
    if ((${#problems[@]} == 0)); then
        pass "$what: $found"
    else
        failed=1
        echo "FAIL: $what: $(printf '%s; ' "${problems[@]}")" >&2
    fi
done
((failed == 0)) || exit 1
