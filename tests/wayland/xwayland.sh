#!/usr/bin/env bash
# Under Xwayland, whose root window holds none of the Wayland desktop: with
# WAYLAND_DISPLAY set beside DISPLAY the Wayland backend runs, and the screen
# shows the desktop, not black; with DISPLAY alone the X11 side knows Xwayland
# by its outputs' names and refuses with one line, showing nothing.
source "$(dirname "$0")/lib.sh" "$@"

start_sway "xwayland enable"
as_user swaymsg exec "printenv DISPLAY >$test_home/display" >/dev/null
wait_for 200 test -s "$test_home/display" || fail "sway's DISPLAY is unknown"
x_display=$(cat "$test_home/display")
settings ColorA=1 ColorB=0 ColorE=9

start_saver DISPLAY="$x_display"
changed=$(differing "$work/before.rgb" "$work/now.rgb")
((changed < WIDTH * HEIGHT / 20)) || fail "under Xwayland the saver's picture differs from the desktop in $changed pixels"
key
expect_ended "a key"
pass "DISPLAY=$x_display with WAYLAND_DISPLAY: the Wayland backend shows the desktop ($changed pixels differ); a key ends it"

status=0
as_user DISPLAY="$x_display" WAYLAND_DISPLAY= "$CINDREL" /s >"$work/out" 2>"$work/err" || status=$?
((status == 1)) || fail "Xwayland alone: status $status: $(cat "$work/err")"
[[ $(wc -l <"$work/err") == 1 && ! -s $work/out ]] || fail "Xwayland alone: $(cat "$work/out" "$work/err")"
grep -q 'Xwayland' "$work/err" || fail "Xwayland alone: says $(cat "$work/err")"
screen_restored || fail "Xwayland alone: the output changed"
pass "Xwayland alone: '$(cat "$work/err")', status 1, nothing shown"
