#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Under the real xscreensaver daemon, run as an ordinary user (it starts no
# hacks for root), with "cindrel --root" its only hack and desktop grabbing
# allowed: -activate shows the
# desktop with the ball moving and smearing on it, drawn by one hack process
# into the daemon's own window, with the server's screen-saver timeout as the
# daemon set it; -deactivate ends the hack. The preview of
# xscreensaver-settings runs it in its small box, the desktop scaled down there.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
set_picture
make_user
install_program
daemon_settings "grabDesktopImages: True" "programs: $user_cindrel --root \\n"
printf '[Startup]\nColorA=1\nColorB=0\nColorE=9\n' | put_as_user "$test_home/.config/cindrel/vbCheck.ini" 644

start_daemon
daemons_timeout=$(timeout_now)

as_user xscreensaver-command -activate >/dev/null
wait_for 200 live cindrel >/dev/null || fail "no hack started: $(cat "$work/daemon.log")"
pid=$(live cindrel)
wait_for 200 screen_changed || fail "nothing drawn: $(cat "$work/daemon.log")"
# The daemon's own window is black until the hack's first picture is in it: a
# changed screen alone may be that black.
picture_shown() {
    shot "$work/now.rgb"
    (($(differing "$work/before.rgb" "$work/now.rgb") < WIDTH * HEIGHT / 50))
}
wait_for 200 picture_shown || fail "the desktop picture never showed in the daemon's window"

# The window drawn into is the one the daemon made and named in the environment.
# (A process's environment is open to its own user only.)
window=$(as_user cat "/proc/$pid/environ" | tr '\0' '\n' | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[[ -n $window ]] || fail "the hack has no XSCREENSAVER_WINDOW"
xprop -id "$window" WM_CLASS | grep '"xscreensaver"' >/dev/null ||
    fail "window $window is not the daemon's: $(xprop -id "$window" WM_CLASS)"
! xdotool search --name '^Cindrel$' >/dev/null || fail "the hack made a window of its own"
[[ $(timeout_now) == "$daemons_timeout" ]] || fail "screen-saver timeout $(timeout_now), the daemon set $daemons_timeout"
pass "the hack draws into the daemon's window $window; the timeout stays $daemons_timeout"

shot "$work/one.rgb"
# Moved on from the first shot, and more than the ball's 400 pixels differ
# from the desktop: its smear and ash trail behind it.
moved_on() {
    shot "$work/two.rgb"
    moved=$(differing "$work/one.rgb" "$work/two.rgb")
    kept=$(differing "$work/before.rgb" "$work/two.rgb")
    ((moved > 0 && kept > 400))
}
wait_for 100 moved_on || fail "the ball does not move, or leaves no trail ($moved pixels moved, $kept off the desktop)"
pixels=$((WIDTH * HEIGHT))
((moved > 0 && moved < pixels / 100)) || fail "$moved pixels changed between two shots"
((kept < pixels / 50)) || fail "$kept pixels differ from the desktop picture"
[[ $(live cindrel) == "$pid" ]] || fail "the hack was started again: $(live cindrel) after $pid"
pass "the desktop with the ball moving ($moved pixels between shots) and its trail ($kept pixels); one process"

gone() { ! running "$pid"; }
as_user xscreensaver-command -deactivate >/dev/null
# It goes in about 0.1 s (bench/x11/measure-hack measures such times); the
# bound here only keeps a loaded machine from failing the test.
wait_for 100 gone || fail "the hack still runs five seconds after -deactivate"
pass "-deactivate ends the hack"

as_user xscreensaver-settings >"$work/settings.log" 2>&1 &
started+=($!)
# The hack the daemon ran may linger a moment as a zombie: look for the preview's.
preview_pid() {
    local p
    for p in $(user_pids -x cindrel); do
        grep -qa -e --window-id "/proc/$p/cmdline" 2>/dev/null && echo "$p" && return 0
    done
    return 1
}
wait_for 400 preview_pid >/dev/null || fail "the settings program started no preview: $(cat "$work/settings.log")"
pid=$(preview_pid)
arguments=$(tr '\0' ' ' <"/proc/$pid/cmdline")
window=$(tr '\0' '\n' <"/proc/$pid/cmdline" | tail -n1)
[[ $arguments == *" --root --window-id 0x"* && $window == 0x* ]] || fail "the preview runs: $arguments"
read -r x y width height < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width/ { w = $NF } /Height/ { h = $NF }
         END { print x, y, w, h }')
((width * height < WIDTH * HEIGHT / 4)) || fail "the preview box is ${width}x$height"
convert "$work/picture.png" -resize "${width}x${height}!" -depth 8 "rgb:$work/scaled.rgb"
preview_drawn() {
    shot "$work/now.rgb"
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/now.rgb" -crop "${width}x${height}+$x+$y" +repage \
        -depth 8 "rgb:$work/box.rgb"
    off=$(compare -metric AE -fuzz 6% -size "${width}x${height}" -depth 8 "rgb:$work/box.rgb" "rgb:$work/scaled.rgb" \
        null: 2>&1 || true)
    ((off < width * height / 20))
}
wait_for 200 preview_drawn || fail "the preview box is not the desktop scaled down: $off pixels off"
pass "xscreensaver-settings previews it in its ${width}x$height box, the desktop scaled down ($off pixels off)"
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
