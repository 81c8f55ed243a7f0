#!/usr/bin/env bash
# The portal path's Screenshot fallback, forced in a test build on headless
# sway (the path, and Screenshot on a portal that offers ScreenCast too):
# fullscreen windows, and the picture from the desktop portal's Screenshot,
# served by xdg-desktop-portal with xdg-desktop-portal-wlr on a session bus of
# the test's own (with the PipeWire the wlr portal needs to start). Without the
# user's yes in the permission store, no call and the built-in picture with one
# line; with it, the output shows the picture and the ball, a key ends the run
# with status 0, and the output is as before; with no portal to answer, one
# line and status 1.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
bus="unix:path=$runtime/bus"
as_user dbus-daemon --session --nofork --address="$bus" >"$work/dbus.log" 2>&1 &
started+=($!)
wait_for 200 test -S "$runtime/bus" || fail "no session bus: $(cat "$work/dbus.log")"
as_user DBUS_SESSION_BUS_ADDRESS="$bus" pipewire >"$work/pipewire.log" 2>&1 &
started+=($!)
wait_for 200 test -S "$runtime/pipewire-0" || fail "no PipeWire: $(cat "$work/pipewire.log")"
# The portals are started by the bus, with the compositor's session in their environment.
as_user DBUS_SESSION_BUS_ADDRESS="$bus" XDG_CURRENT_DESKTOP=sway \
    dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR ||
    fail "the bus took no activation environment"
# The portal started before the saver asks it: on a loaded machine, starting
# xdg-desktop-portal and its wlr backend by bus activation can take longer
# than the saver's call waits (25 s). A ping waits for it, two minutes at most.
as_user DBUS_SESSION_BUS_ADDRESS="$bus" dbus-send --session --print-reply --reply-timeout=120000 \
    --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop org.freedesktop.DBus.Peer.Ping \
    >"$work/ping.log" 2>&1 || fail "the portal did not start: $(cat "$work/ping.log") $(grep -v '^$' "$work/dbus.log" | tail -3)"
settings ColorA=1 ColorB=0 ColorE=9
# xdg-desktop-portal-wlr 0.7 writes every screenshot to /tmp/out.png, and one
# left there by another user would refuse it (the saver removes its own).
rm -f /tmp/out.png

start_saver CINDREL_TEST_WAYLAND_PATH=portal CINDREL_TEST_PORTAL_CALL=screenshot DBUS_SESSION_BUS_ADDRESS="$bus"
wait_for 1200 grep -q 'permission' "$work/cindrel.log" || fail "without a yes kept: $(cat "$work/cindrel.log")"
[[ $(wc -l <"$work/cindrel.log") == 1 ]] || fail "without a yes kept: $(cat "$work/cindrel.log")"
mostly_changed() { shot "$work/now.rgb" && (($(differing "$work/before.rgb" "$work/now.rgb") > WIDTH * HEIGHT / 2)); }
wait_for 200 mostly_changed ||
    fail "without a yes kept, the built-in picture does not show"
[[ -e /tmp/out.png ]] && fail "without a yes kept, the portal was asked for a screenshot"
key
expect_ended "a key"
pass "without the user's yes kept: no screenshot asked, '$(cat "$work/cindrel.log")'"
# The yes the desktop's question stores, for programs outside a sandbox (app id "").
as_user DBUS_SESSION_BUS_ADDRESS="$bus" dbus-send --session --print-reply --dest=org.freedesktop.impl.portal.PermissionStore \
    /org/freedesktop/impl/portal/PermissionStore org.freedesktop.impl.portal.PermissionStore.SetPermission \
    string:screenshot boolean:true string:screenshot string: array:string:yes >"$work/store.log" 2>&1 ||
    fail "the permission store took no yes: $(cat "$work/store.log")"

start_saver CINDREL_TEST_WAYLAND_PATH=portal CINDREL_TEST_PORTAL_CALL=screenshot DBUS_SESSION_BUS_ADDRESS="$bus"
changed=$(differing "$work/before.rgb" "$work/now.rgb")
((changed > 50 && changed < WIDTH * HEIGHT / 20)) ||
    fail "on the portal path the picture differs from the desktop in $changed pixels: $(cat "$work/cindrel.log") $(grep -v '^$' "$work/dbus.log" | tail -3)"
pass "the portal path shows the picture and the ball ($changed pixels differ)"
key
expect_ended "a key"
pass "a key ends it, status 0; the output is as before"

status=0
as_user CINDREL_TEST_WAYLAND_PATH=portal DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/none" \
    "$CINDREL" /s >"$work/out" 2>"$work/err" || status=$?
((status == 1)) || fail "without a portal: status $status: $(cat "$work/err")"
[[ $(wc -l <"$work/err") == 1 && ! -s $work/out ]] || fail "without a portal: $(cat "$work/out" "$work/err")"
grep -q 'portal' "$work/err" || fail "without a portal: says $(cat "$work/err")"
screen_restored || fail "without a portal, the output changed"
pass "without a portal: '$(cat "$work/err")', status 1"
