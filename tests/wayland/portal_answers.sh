#!/usr/bin/env bash
# The portal path (forced in a test build on headless sway) against a
# ScreenCast portal of the test's own (the stand-in portal) on a session bus of
# the test's own, for each way a portal answers:
# - no grant kept: no call reaches the portal; the built-in picture, one line
#   naming `cindrel --grant`, and a key ends the run with status 0;
# - `cindrel --grant` says what it kept; the kept token is mode 0600; the next
#   run hands it back once and keeps the new one in its place;
# - a portal that declines, and one that never answers (its request closed):
#   the built-in picture, one line that says which, and a key ends the run;
# - a key while the portal is waited for ends the run, the request closed.
source "$(dirname "$0")/lib.sh" "$@"
STAND_IN=${3:?usage: portal_answers.sh cindrel pointer stand_in_portal}

start_sway
put_as_user "$test_home/bin/stand_in_portal" 755 <"$STAND_IN" || fail "could not copy the stand-in portal"
bus="unix:path=$runtime/bus"
as_user dbus-daemon --session --nofork --address="$bus" >"$work/dbus.log" 2>&1 &
started+=($!)
wait_for 200 test -S "$runtime/bus" || fail "no session bus: $(cat "$work/dbus.log")"
token_file=$test_home/.local/state/cindrel/screencast-token
portal_pid=""

# start_portal MODE: the stand-in answering that way, its calls in $work/portal.log.
start_portal() {
    # The one before, by its own pid: $portal_pid is the shell that started it.
    local pid
    for pid in $(live stand_in_portal); do send TERM "$pid"; done
    wait_for 200 eval '! live stand_in_portal >/dev/null' || fail "the stand-in portal did not end"
    as_user DBUS_SESSION_BUS_ADDRESS="$bus" "$test_home/bin/stand_in_portal" "$1" >"$work/portal.log" 2>&1 &
    portal_pid=$!
    started+=("$portal_pid")
    wait_for 200 grep -q "^ready$" "$work/portal.log" || fail "the stand-in portal did not start: $(cat "$work/portal.log")"
}
run_saver() { start_cindrel CINDREL_TEST_WAYLAND_PATH=portal DBUS_SESSION_BUS_ADDRESS="$bus" /s; }
# The built-in picture: a gradient (many colours) that differs from the desktop almost everywhere.
builtin_shown() {
    shot "$work/now.rgb" || return 1
    (($(differing "$work/before.rgb" "$work/now.rgb") > WIDTH * HEIGHT * 9 / 10)) &&
        (($(convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/now.rgb" -format %k info:) > 200))
}
said() { [[ $(wc -l <"$work/cindrel.log") -ge 1 ]]; }
# expect_builtin WHAT WORDS...: the built-in picture, and one line with each of WORDS.
expect_builtin() {
    local what=$1 word
    shift
    wait_for 1200 builtin_shown || fail "$what: no built-in picture: $(cat "$work/cindrel.log")"
    wait_for 200 said || fail "$what: no line"
    [[ $(wc -l <"$work/cindrel.log") == 1 ]] || fail "$what: more than one line: $(cat "$work/cindrel.log")"
    for word in "$@"; do
        grep -qF -- "$word" "$work/cindrel.log" || fail "$what: the line lacks '$word': $(cat "$work/cindrel.log")"
    done
}
key_ends() {
    key
    expect_ended "$1"
}
token_mode() { as_user stat -c %a "$token_file"; }
kept() { as_user cat "$token_file"; }
settings ColorA=1 ColorB=0 ColorE=9

start_portal grant
run_saver
expect_builtin "no grant" "cindrel --grant" "no grant"
grep -q CreateSession "$work/portal.log" && fail "no grant: the portal was asked: $(cat "$work/portal.log")"
key_ends "no grant"
pass "no grant: nothing asked, the built-in picture, '$(cat "$work/cindrel.log")', a key ends it"

status=0
as_user DBUS_SESSION_BUS_ADDRESS="$bus" "$CINDREL" --grant >"$work/grant.out" 2>"$work/grant.err" || status=$?
((status == 0)) || fail "--grant: status $status: $(cat "$work/grant.err")"
grep -qF "$token_file" "$work/grant.out" || fail "--grant does not say where it kept the grant: $(cat "$work/grant.out")"
[[ $(kept) == token-1 && $(token_mode) == 600 ]] || fail "--grant kept '$(kept)', mode $(token_mode)"
grep '^SelectSources' "$work/portal.log" | grep -q 'types=1 multiple=1 cursor_mode=1 persist_mode=2$' ||
    fail "--grant asked for: $(grep '^SelectSources' "$work/portal.log")"
grep -q '^org.freedesktop.portal.Session.Close' "$work/portal.log" || fail "--grant left its session open"
pass "--grant: '$(cat "$work/grant.out")', mode 600, persist_mode 2, no cursor, the session closed"

: >"$work/portal.log"
run_saver
expect_builtin "a stream with no frame" "PipeWire"
grep -q 'restore_token=token-1$' "$work/portal.log" || fail "the kept token was not handed back: $(cat "$work/portal.log")"
[[ $(kept) == token-2 && $(token_mode) == 600 ]] || fail "after a run the file holds '$(kept)', mode $(token_mode)"
grep -q '^org.freedesktop.portal.Session.Close' "$work/portal.log" || fail "the run left its session open"
key_ends "a stream with no frame"
pass "the token handed back once and the new one kept (mode 600); with no frame: '$(cat "$work/cindrel.log")'"

start_portal denied
run_saver
expect_builtin "declined" "declined" "cindrel --grant"
key_ends "declined"
as_user test -e "$token_file" && fail "a declined grant is still kept: $(kept)"
pass "declined: '$(cat "$work/cindrel.log")', the grant forgotten, a key ends it"

start_portal silent
printf 'token-9\n' | put_as_user "$token_file" 600
run_saver
expect_builtin "never answered" "not answered" "closed" "cindrel --grant"
grep -q '^org.freedesktop.portal.Request.Close' "$work/portal.log" || fail "the unanswered request is still open"
key_ends "never answered"
pass "never answered: the request closed, '$(cat "$work/cindrel.log")', a key ends it"

printf 'token-9\n' | put_as_user "$token_file" 600
: >"$work/portal.log"
run_saver
wait_for 1200 grep -q '^Start' "$work/portal.log" || fail "the run did not ask the portal: $(cat "$work/cindrel.log")"
key_ends "a key while the portal is asked"
grep -q '^org.freedesktop.portal.Request.Close' "$work/portal.log" || fail "the request was left open after a key"
grep -q 'not answered' "$work/cindrel.log" && fail "the key did not end the wait: $(cat "$work/cindrel.log")"
pass "a key while the portal is asked ends the run, the request closed"
