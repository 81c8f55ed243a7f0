#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# SIGTERM, SIGINT and SIGHUP end a run as a key does: status 0, promptly, and
# nothing left behind (desktop, screen-saver timeout, grabs, cursor). During
# the password message or the dialogs, SIGTERM closes them and the program
# ends the same way. Where something blocks, the process ends all the same.
# SIGPIPE changes nothing, and a closed pipe for output costs only the output.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
set_picture
xset s 600
settings ColorA=1 ColorB=0 ColorE=9

for signal in TERM INT HUP; do
    start_saver
    kill -s "$signal" "$cindrel_pid"
    wait_exit 3
    [[ $status == 0 ]] || fail "SIG$signal during a run: status $status"
    expect_restored 600
    pass "SIG$signal ends a run with status 0, everything put back"
done

start_cindrel /a
wait_for 200 xdotool search --name '^Cindrel Setup$' >/dev/null || fail "no message box"
held_off || fail "the server's screen saver would start while the box is up"
kill -s TERM "$cindrel_pid"
wait_exit 3
[[ $status == 0 ]] || fail "SIGTERM during the message box: status $status"
[[ $(timeout_now) == 600 ]] || fail "screen-saver timeout $(timeout_now) after SIGTERM, expected 600"
pass "SIGTERM closes the message box; status 0, timeout put back"

# The settings dialog, and the About dialog over it: both close, nothing is stored.
cp "$XDG_CONFIG_HOME/cindrel/vbCheck.ini" "$work/settings-before"
start_cindrel /c
wait_for 200 xdotool search --name '^Cindrel Setup$' >/dev/null || fail "no settings dialog: $(cat "$work/cindrel.log")"
xdotool key alt+a
wait_for 200 xdotool search --name '^About Cindrel$' >/dev/null || fail "no About dialog"
kill -s TERM "$cindrel_pid"
wait_exit 3
[[ $status == 0 ]] || fail "SIGTERM during the dialogs: status $status"
[[ $(timeout_now) == 600 ]] || fail "screen-saver timeout $(timeout_now) after SIGTERM, expected 600"
{ cmp -s "$work/settings-before" "$XDG_CONFIG_HOME/cindrel/vbCheck.ini" && [[ ! -e $XDG_CONFIG_HOME/cindrel/Cindrel.ini ]]; } ||
    fail "the settings changed"
pass "SIGTERM closes the settings and About dialogs; status 0, timeout put back"

# Where the orderly way out blocks (the X server stops answering mid-run), the
# process still ends within its grace period, with 128 + the signal's number;
# a second signal does not wait for the grace period: the status is its own.
# Once the server runs again it takes back all the saver held. Each signal is
# sent once the one before has been taken, so the first is surely handled
# first: signals sent together may be handled by two threads at once, in
# either order.
while read -r signals says what <&3; do
    start_saver
    kill -STOP "$xvfb_pid"
    previous=""
    for signal in ${signals//,/ }; do
        [[ -z $previous ]] || wait_for 100 taken "$cindrel_pid" "$previous" || fail "SIG$previous was never taken"
        kill -s "$signal" "$cindrel_pid"
        previous=$signal
    done
    wait_exit 5
    kill -CONT "$xvfb_pid"
    running "$xvfb_pid" || fail "the X server ended while it was stopped: $(tail -n 5 "$work/xvfb.log")"
    [[ $status == 143 ]] || fail "SIG${signals//,/ then SIG} with the X server stopped: status $status"
    if [[ $says == - ]]; then
        [[ ! -s $work/cindrel.log ]] || fail "SIG${signals//,/ then SIG}: said $(cat "$work/cindrel.log")"
    else
        { [[ $(wc -l <"$work/cindrel.log") == 1 ]] && grep "$says" "$work/cindrel.log" >/dev/null; } ||
            fail "SIG${signals//,/ then SIG} with the X server stopped: said $(cat "$work/cindrel.log")"
    fi
    expect_restored 600
    pass "$what; all given back"
done 3<<'CASES'
TERM      within  SIGTERM with the X server stopped ends the process within its grace period, with one line
INT,TERM  -       a second signal ends the process at once (status 143 of SIGTERM), as asked: no line
CASES

# A settings file that blocks whoever opens it (a FIFO): SIGTERM ends the
# program promptly all the same, whether it runs (at its defaults, as it
# should: sent once its handlers are in place) or hangs in the open.
mv "$XDG_CONFIG_HOME/cindrel/vbCheck.ini" "$work/settings-saved"
mkfifo "$XDG_CONFIG_HOME/cindrel/vbCheck.ini"
start_cindrel /s
runs_or_hangs() { opening_fifo "$cindrel_pid" || { catches "$cindrel_pid" TERM && screen_changed; }; }
wait_for 200 runs_or_hangs || fail "with a FIFO for a settings file, neither a run nor a hang in the open"
kill -s TERM "$cindrel_pid"
wait_exit 5
[[ $status != running ]] || fail "SIGTERM with a FIFO for a settings file: still running"
rm "$XDG_CONFIG_HOME/cindrel/vbCheck.ini"
mv "$work/settings-saved" "$XDG_CONFIG_HOME/cindrel/vbCheck.ini"
expect_restored 600
pass "SIGTERM with a FIFO for a settings file ends the program (status $status); all given back"

# A run loads no toolkit: Qt's platform variable changes nothing, the saver
# covers DISPLAY's screen and ends on SIGTERM as ever.
QT_QPA_PLATFORM=offscreen start_cindrel /s
wait_for 200 screen_changed || fail "QT_QPA_PLATFORM=offscreen: no saver on the display: $(cat "$work/cindrel.log")"
kill -s TERM "$cindrel_pid"
wait_exit 3
[[ $status == 0 ]] || fail "SIGTERM during a run with QT_QPA_PLATFORM=offscreen: status $status"
expect_restored 600
pass "QT_QPA_PLATFORM=offscreen: the run covers DISPLAY all the same and ends on SIGTERM with status 0"

# SIGPIPE is ignored from the start. Sent to a run or a hack it changes
# nothing: the ball moves on, and the run ends as ever. Here the settings file
# is a folder, which a run says it takes for missing (so it has a line to
# write, for the closed pipe below).
mv "$XDG_CONFIG_HOME/cindrel/vbCheck.ini" "$work/settings-saved"
mkdir "$XDG_CONFIG_HOME/cindrel/vbCheck.ini"
for case in "/s|a key" "--root|SIGTERM"; do
    IFS='|' read -r switch ending <<<"$case"
    start_cindrel "$switch"
    wait_for 200 screen_changed || fail "$switch: nothing drawn: $(cat "$work/cindrel.log")"
    kill -s PIPE "$cindrel_pid"
    drawn_twice || fail "$switch: nothing drawn after SIGPIPE: $(cat "$work/cindrel.log")"
    if [[ $ending == "a key" ]]; then xdotool key a; else kill -s TERM "$cindrel_pid"; fi
    wait_exit 3
    [[ $status == 0 ]] || fail "$switch: SIGPIPE, then $ending: status $status: $(cat "$work/cindrel.log")"
    if [[ $switch == /s ]]; then
        grep -q 'is not a regular file' "$work/cindrel.log" || fail "/s said nothing of its settings folder"
        expect_restored 600
    fi
    pass "$switch: SIGPIPE changes nothing; the ball moves on, and $ending ends it with status 0"
done
# The hack drew on the root: the picture back on it.
set_picture

# A standard output and error that are a pipe whose reader has gone (as
# `cindrel /s 2>&1 | true` can leave them) lose what is written there, never
# the run: it ends as it would have, not by SIGPIPE (status 141). What each
# writes there: a run, of its settings folder; without DISPLAY, its one line;
# a hack, at its end, that the X server went away (the last case: the server
# is killed).
mkfifo "$work/pipe"
exec {reader}<>"$work/pipe"
exec {closed}>"$work/pipe"
exec {reader}<&-
# switch | its DISPLAY | how it ends | status
cases=("/s|$DISPLAY|a key|0" "/s||itself|1" "/c||itself|1" "--root|$DISPLAY|the server killed|1")
for case in "${cases[@]}"; do
    IFS='|' read -r switch display ending expected <<<"$case"
    DISPLAY=$display "$CINDREL" "$switch" 1>&"$closed" 2>&"$closed" &
    cindrel_pid=$!
    started+=("$cindrel_pid")
    [[ $ending == itself ]] || wait_for 200 screen_changed || fail "$switch: nothing drawn"
    if [[ $ending == "a key" ]]; then
        xdotool key a
    elif [[ $ending == "the server killed" ]]; then
        kill -s KILL "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    wait_exit 5
    where="without DISPLAY"
    [[ -z $display ]] || where="on the display"
    what="$switch $where, writing to a closed pipe, ended by $ending"
    [[ $status == "$expected" ]] || fail "$what: status $status"
    pass "$what: status $status"
done
