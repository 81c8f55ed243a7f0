#!/usr/bin/env bash
# A signal at any moment of a hack's start ends it within the two-second
# grace: SIGTERM sent at random moments from the program's exec to its first
# steps (before its handlers exist, while Qt and the display come up, while
# the picture is chosen) ends it every time, as the daemon's -deactivate
# expects; the same for /s, whose start also takes the display's saver state.
source "$(dirname "$0")/lib.sh" "$@"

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
