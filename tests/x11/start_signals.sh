#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# A signal at any moment of a hack's start ends it within the two-second
# grace: SIGTERM sent at random moments from the program's exec to its first
# steps (before its handlers exist, while Qt and the display come up, while
# the picture is chosen) ends it every time, as the daemon's -deactivate
# expects; the same for /s, whose start also takes the display's saver state.
# The daemon's SIGTERM reaches a hack through its graphics process, which can
# miss it while it is still starting the hack; in the daemon's own window the
# hack also ends when the daemon's status on the root says it has unblanked,
# whether that happened before the hack got going or while it runs.
source "$(dirname "$0")/lib.sh" "$@"
HOST=${3:?usage: start_signals.sh cindrel x11_probe hack_host}

start_xvfb
set_picture
work_home=$work/home-root
mkdir -p "$work_home"
printf 'grabDesktopImages: True\n' >"$work_home/.xscreensaver"

# How long a start takes here, so the random moments cover all of it.
export HOME=$work_home
start_cindrel --root
t0=$(date +%s%N)
wait_for 200 screen_changed || fail "the hack drew nothing: $(cat "$work/cindrel.log")"
start_ms=$((($(date +%s%N) - t0) / 1000000))
kill -TERM "$cindrel_pid"
wait_exit 4
[[ $status != running ]] || fail "SIGTERM after the first picture: still running"
span=$((start_ms * 3 / 2 + 20))

tries=30
for how in "--root" "/s"; do
    for ((i = 0; i < tries; i++)); do
        delay_ms=$((RANDOM % span))
        # shellcheck disable=SC2086
        start_cindrel $how
        sleep "$(printf '0.%03d' "$delay_ms")"
        kill -TERM "$cindrel_pid" 2>/dev/null || true
        sent=$(date +%s%N)
        wait_exit 4
        took_ms=$((($(date +%s%N) - sent) / 1000000))
        [[ $status != running ]] || fail "$how: SIGTERM ${delay_ms} ms after the start: still running 4 s later: $(cat "$work/cindrel.log")"
        # Ended by the signal itself (before the handlers), in order (0) or by the grace (143).
        [[ $status == 0 || $status == 143 ]] || fail "$how: SIGTERM ${delay_ms} ms after the start: status $status: $(cat "$work/cindrel.log")"
        ((took_ms < 3000)) || fail "$how: SIGTERM ${delay_ms} ms after the start took $took_ms ms"
    done
    pass "$how: SIGTERM at $tries random moments of the first $span ms ends it each time"
done

# The daemon's own window (WM_CLASS "xscreensaver") and its status on the
# root: the first word non-zero (its BLANK atom) while it blanks, 0 once not.
status() { xprop -root -f _SCREENSAVER_STATUS 32i -set _SCREENSAVER_STATUS "$1,$(date +%s),1"; }
daemon_window() {
    rm -f "$work/host.in" "$work/host.out"
    mkfifo "$work/host.in"
    "$HOST" 0 0 "$WIDTH" "$HEIGHT" screenshot <"$work/host.in" >"$work/host.out" 2>&1 &
    started+=($!)
    exec 7>"$work/host.in"
    wait_for 100 grep -q '^0x' "$work/host.out" || fail "no host window: $(cat "$work/host.out")"
    window=$(head -n1 "$work/host.out")
    [[ $1 == daemon ]] && xprop -id "$window" -f WM_CLASS 8s -set WM_CLASS xscreensaver
    true
}
for when in "while it runs" "before it got going"; do
    status 256
    daemon_window daemon
    [[ $when == before* ]] && status 0
    XSCREENSAVER_WINDOW=$window start_cindrel --root
    if [[ $when == while* ]]; then
        wait_for 200 changed_since "$work/before.rgb" || fail "the hack drew nothing: $(cat "$work/cindrel.log")"
        sleep 0.5
        running "$cindrel_pid" || fail "the hack ended while the daemon blanks: $(cat "$work/cindrel.log")"
        status 0
    fi
    wait_exit 4
    [[ $status == 0 ]] || fail "the daemon unblanked $when: status $status: $(cat "$work/cindrel.log")"
    exec 7>&-
    pass "the daemon unblanked $when: the hack in its window ends with status 0"
done
# A preview box (not the daemon's window) is not the daemon's to end.
status 0
daemon_window preview
XSCREENSAVER_WINDOW=$window start_cindrel --root
sleep 1.5
running "$cindrel_pid" || fail "a preview ended by itself: $(cat "$work/cindrel.log")"
kill -TERM "$cindrel_pid"
wait_exit 4
exec 7>&-
pass "a hack in a window not the daemon's runs on while the daemon does not blank"
