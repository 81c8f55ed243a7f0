#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The monitors changed during a run: the screen grown (xrandr --fb, as a
# monitor plugged in makes it), a monitor switched off or on with the screen's
# size unchanged. Each ends "/s" as a key ends it, with status 0 and nothing
# said, and gives back what it held: the screen-saver timeout as found,
# nothing holding the server's saver off, keyboard and pointer free, the
# cursor shown; the next run gets the display. A hack in the daemon's window
# draws on: the daemon follows the screens itself.
source "$(dirname "$0")/lib.sh" "$@"
HOST=${3:?usage: screen_change.sh cindrel x11_probe hack_host}

# The server's largest size is the one it starts with; with the CRTC off the
# root can be made smaller, and --fb alone grows it again.
WIDTH=1600 HEIGHT=900
start_xvfb
xset s 600
settings ColorA=1 ColorB=1 ColorE=9
root_size() { xdpyinfo | awk '/dimensions:/ { print $2 }'; }

# what | xrandr's arguments before the run | during it | the root's size then
cases=(
    "a monitor switched off|--output screen --mode 1600x900 --pos 0x0|--output screen --off --fb 1600x900|1600x900"
    "a monitor switched on|--output screen --off --fb 1600x900|--output screen --mode 1600x900 --pos 0x0|1600x900"
    "the screen grown|--output screen --off --fb 1024x768|--fb 1600x900|1600x900"
)
for case in "${cases[@]}"; do
    IFS='|' read -r what before during size <<<"$case"
    # shellcheck disable=SC2086  # xrandr's words
    xrandr $before || fail "$what: xrandr $before failed"
    read -r WIDTH HEIGHT <<<"$(root_size | tr x ' ')"
    set_picture
    start_saver
    # shellcheck disable=SC2086
    xrandr $during || fail "$what: xrandr $during failed"
    [[ $(root_size) == "$size" ]] || fail "$what: the screen is $(root_size), not $size"
    wait_exit 10
    [[ $status == 0 ]] || fail "$what: status $status: $(cat "$work/cindrel.log")"
    [[ ! -s $work/cindrel.log ]] || fail "$what: the program said: $(cat "$work/cindrel.log")"
    [[ $(timeout_now) == 600 ]] || fail "$what: screen-saver timeout $(timeout_now) after the run, expected 600"
    ! held_off || fail "$what: the server's screen saver is still held off"
    [[ $("$PROBE" grab || true) == "keyboard free, pointer free" ]] || fail "$what: after the run: $("$PROBE" grab)"
    [[ $("$PROBE" cursor || true) == "cursor visible" ]] || fail "$what: after the run: $("$PROBE" cursor)"
    gone Cindrel || fail "$what: the saver's window is still shown"
    pass "$what (xrandr $during) ends /s: status 0, nothing said, the X state as found"
done

# The next run gets the display: the claim was given up.
read -r WIDTH HEIGHT <<<"$(root_size | tr x ' ')"
set_picture
start_saver
xdotool key a
wait_exit 10
[[ $status == 0 ]] || fail "the run after: status $status: $(cat "$work/cindrel.log")"
pass "the next run starts, and a key ends it"

# A hack covering the screen, as the daemon's window does.
xrandr --fb 1024x768 || fail "xrandr could not make the screen smaller"
WIDTH=1024 HEIGHT=768
set_picture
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
