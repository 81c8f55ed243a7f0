#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The screen grown during a run (xrandr --fb, as a monitor plugged in makes
# it): "/s" ends as a key ends it, with status 0 and nothing said, and gives
# back what it held: the screen-saver timeout as found, nothing holding the
# server's saver off, keyboard and pointer free, the cursor shown. A hack in
# the daemon's window draws on: the daemon follows the screens itself.
source "$(dirname "$0")/lib.sh" "$@"
HOST=${3:?usage: screen_change.sh cindrel x11_probe hack_host}

# The server's largest size is the one it starts with: started at the grown
# size, the root made smaller with the CRTC off, so --fb alone resizes it.
WIDTH=1600 HEIGHT=900
start_xvfb
xrandr --output screen --off --fb 1024x768 || fail "xrandr could not make the screen smaller"
WIDTH=1024 HEIGHT=768
set_picture
xset s 600
settings ColorA=1 ColorB=1 ColorE=9
root_size() { xdpyinfo | awk '/dimensions:/ { print $2 }'; }

start_saver
xrandr --fb 1600x900 || fail "xrandr --fb 1600x900 failed"
[[ $(root_size) == 1600x900 ]] || fail "the screen is $(root_size), not 1600x900"
wait_exit 10
[[ $status == 0 ]] || fail "the screen grown: status $status: $(cat "$work/cindrel.log")"
[[ ! -s $work/cindrel.log ]] || fail "the screen grown: the program said: $(cat "$work/cindrel.log")"
[[ $(timeout_now) == 600 ]] || fail "screen-saver timeout $(timeout_now) after the run, expected 600"
! held_off || fail "the server's screen saver is still held off"
[[ $("$PROBE" grab || true) == "keyboard free, pointer free" ]] || fail "after the run: $("$PROBE" grab)"
[[ $("$PROBE" cursor || true) == "cursor visible" ]] || fail "after the run: $("$PROBE" cursor)"
gone Cindrel || fail "the saver's window is still shown"
pass "the screen grown from 1024x768 to 1600x900 ends /s: status 0, nothing said, the X state as found"

# The next run gets the display: the claim was given up.
xrandr --fb 1024x768 || fail "xrandr could not make the screen smaller again"
set_picture
start_saver
xdotool key a
wait_exit 10
[[ $status == 0 ]] || fail "the run after: status $status: $(cat "$work/cindrel.log")"
pass "the next run starts, and a key ends it"

# A hack covering the screen, as the daemon's window does.
start_host 0 0 "$WIDTH" "$HEIGHT"
start_cindrel --window-id "$window"
wait_for 200 screen_changed || fail "the hack drew nothing: $(cat "$work/cindrel.log")"
xrandr --fb 1600x900 || fail "xrandr --fb 1600x900 failed"
# Bounded, as a wait for something that must not happen has to be: thirty steps.
sleep 0.5
running "$cindrel_pid" || fail "the screen grown ended the hack: status $(wait "$cindrel_pid"; echo $?)"
shot "$work/drawn.rgb"
wait_for 100 changed_since "$work/drawn.rgb" || fail "the hack stopped drawing after the screen grew"
end "$cindrel_pid"
end_host
pass "a hack draws on when the screen grows"
