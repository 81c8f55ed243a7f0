#!/usr/bin/env bash
# The portal path's screen cast (headless sway, the path forced in a test
# build): a ScreenCast portal of the test's own (the stand-in portal) serves a
# PipeWire stream of one colour on the user's PipeWire (with WirePlumber to
# link it), its frames half the monitor's size. With a grant kept, the output
# shows the stream's colour in the right byte order over all of it, nothing is
# said, the spent token is replaced, and a key ends the run.
# (Two monitors are for the GNOME and KDE tests: wlroots gives every wl_output
# the position 0, 0, so on sway two outputs overlap in the saver's layout.)
source "$(dirname "$0")/lib.sh" "$@"
STAND_IN=${3:?usage: portal_frames.sh cindrel pointer stand_in_portal}

start_sway
put_as_user "$test_home/bin/stand_in_portal" 755 <"$STAND_IN" || fail "could not copy the stand-in portal"
bus="unix:path=$runtime/bus"
as_user dbus-daemon --session --nofork --address="$bus" >"$work/dbus.log" 2>&1 &
started+=($!)
wait_for 200 test -S "$runtime/bus" || fail "no session bus: $(cat "$work/dbus.log")"
as_user DBUS_SESSION_BUS_ADDRESS="$bus" pipewire >"$work/pipewire.log" 2>&1 &
started+=($!)
wait_for 200 test -S "$runtime/pipewire-0" || fail "no PipeWire: $(cat "$work/pipewire.log")"
as_user DBUS_SESSION_BUS_ADDRESS="$bus" wireplumber >"$work/wireplumber.log" 2>&1 &
started+=($!)
as_user DBUS_SESSION_BUS_ADDRESS="$bus" "$test_home/bin/stand_in_portal" frames \
    "${WIDTH}x${HEIGHT}+0+0/$((WIDTH / 2))x$((HEIGHT / 2))" >"$work/portal.log" 2>&1 &
started+=($!)
wait_for 400 grep -q '^ready$' "$work/portal.log" || fail "the stand-in portal did not start: $(cat "$work/portal.log")"
printf 'token-0\n' | put_as_user "$test_home/.local/state/cindrel/screencast-token" 600
settings ColorA=1 ColorB=0 ColorE=9

# share OUTPUT COLOUR W H: the share of the output's pixels in that colour, in percent.
share() {
    shot "$work/$1.rgb" "$1" || return 1
    local count
    count=$(convert -size "$3x$4" -depth 8 "rgb:$work/$1.rgb" -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:int(mean*100)]' info:)
    echo "$count"
}
shows() { (($(share "$@") >= 90)); }
start_cindrel CINDREL_TEST_WAYLAND_PATH=portal DBUS_SESSION_BUS_ADDRESS="$bus" /s
wait_for 1200 shows HEADLESS-1 '#FF8000' "$WIDTH" "$HEIGHT" ||
    fail "HEADLESS-1 shows $(share HEADLESS-1 '#FF8000' "$WIDTH" "$HEIGHT")% of its stream's colour: $(cat "$work/cindrel.log")"
[[ ! -s $work/cindrel.log ]] || fail "the run said: $(cat "$work/cindrel.log")"
pass "the output shows its stream over all of it ($(share HEADLESS-1 '#FF8000' "$WIDTH" "$HEIGHT")%), nothing said"
[[ $(maps_of cindrel) == *libpipewire-0.3.so.0* ]] || fail "the run that read a stream has no libpipewire mapped"
[[ $(as_user cat "$test_home/.local/state/cindrel/screencast-token") == token-0 ]] &&
    fail "the spent token is still kept"
key
wait_exit 10
[[ $status == 0 ]] || fail "a key: status $status: $(cat "$work/cindrel.log")"
pass "the new token kept; a key ends the run, status 0"
