#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The X server killed at a random moment of a start, many times, for /s, a
# hack and /c: the program never aborts (status 134) nor hangs; it ends with
# status 1 and one line on standard error (for /c none of Qt's beside it),
# wherever the start was: before its connection, between its checks and its
# window, or after the first frame. A
# run the server went away under did not end as asked (nothing it held could
# be given back), so it too ends with status 1 and says why.
source "$(dirname "$0")/lib.sh" "$@"
# Qt's xcb plugin may crash when its server goes, and the test crashes the
# dialogs on purpose once: those crashes are what is judged here, so a
# sanitizer build lets them be the plain crashes they are.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0"

# switch | the latest moment of the kill, in ms after the start (the dialogs
# take longer to open: Qt loads first) | the user's QT_QPA_PLATFORM (the
# dialogs say the same line whether it names xcb or nothing)
cases=("/s|300|" "--root|300|" "/c|900|" "/c|900|xcb")
# CINDREL_LOST_DISPLAY_ROUNDS rounds of every case, or of the cases of one
# switch (CINDREL_LOST_DISPLAY_SWITCH=/c), for a longer count by hand.
rounds=${CINDREL_LOST_DISPLAY_ROUNDS:-30}
only=${CINDREL_LOST_DISPLAY_SWITCH:-}
declare -A lines=()
starts=0
for ((round = 0; round < rounds; round++)); do
    for case in "${cases[@]}"; do
        IFS='|' read -r switch latest platform <<<"$case"
        [[ -z $only || $only == "$switch" ]] || continue
        start_xvfb
        server=$xvfb_pid display=${DISPLAY#:}
        delay=$((RANDOM % latest))
        if [[ $platform ]]; then
            switch+=" (QT_QPA_PLATFORM=$platform)"
            QT_QPA_PLATFORM=$platform start_cindrel "${switch%% *}"
        else
            start_cindrel "$switch"
        fi
        starts=$((starts + 1))
        nap "$(printf '0.%03d' "$delay")"
        kill -s KILL "$server"
        wait "$server" 2>/dev/null || true
        xvfb_pid=""
        rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
        wait_exit 10
        [[ $status != running ]] || fail "$switch, server killed after $delay ms: still running: $(head -c 2000 "$work/cindrel.log")"
        [[ $status == 1 ]] || fail "$switch, server killed after $delay ms: status $status: $(head -c 2000 "$work/cindrel.log")"
        [[ $(wc -l <"$work/cindrel.log") == 1 ]] ||
            fail "$switch, server killed after $delay ms: output $(head -c 2000 "$work/cindrel.log")"
        line=$(sed -E 's/display :[0-9]+/display :N/' "$work/cindrel.log")
        lines[$line]=1
    done
done
pass "$starts starts with the server killed: status 1 and one line each time; the lines: $(printf '"%s" ' "${!lines[@]}")"

# Where the server stays, what Qt's xcb plugin says is held only for a moment:
# its debug messages, asked for, come out under their category; and a crash of
# the dialogs stays a crash (the program's own process, which judges a lost
# server, ends by the same signal), not the line of a lost server.
start_xvfb
QT_LOGGING_RULES=qt.qpa.xcb.debug=true start_cindrel /c
wait_for 200 shown 'Cindrel Setup' || fail "no settings dialog: $(cat "$work/cindrel.log")"
kill -s TERM "$cindrel_pid"
wait_exit 5
[[ $status == 0 ]] || fail "/c with Qt's xcb messages on, SIGTERM: status $status: $(cat "$work/cindrel.log")"
grep -q '^qt\.qpa\.xcb: ' "$work/cindrel.log" || fail "/c with Qt's xcb messages on: none came: $(cat "$work/cindrel.log")"
pass "the server staying, Qt's xcb messages come out ($(grep -c '^qt\.qpa\.xcb: ' "$work/cindrel.log") lines)"

start_cindrel /c
wait_for 200 shown 'Cindrel Setup' || fail "no settings dialog: $(cat "$work/cindrel.log")"
dialogs=$(pgrep -P "$cindrel_pid" || true)
[[ -n $dialogs ]] || fail "/c: no dialogs process under the program's own"
kill -s SEGV "$dialogs"
wait_exit 5
[[ $status == 139 ]] || fail "/c, the dialogs crashed with the server there: status $status: $(cat "$work/cindrel.log")"
! grep -q 'went away' "$work/cindrel.log" || fail "/c, a crash with the server there said: $(cat "$work/cindrel.log")"
pass "the server staying, a crash of the dialogs ends the program by the same signal"
