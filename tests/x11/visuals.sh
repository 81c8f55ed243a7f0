#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Where the program cannot draw it says so in one line and ends with status 1
# before it changes anything: a screen of depth 8 for /s and for the hack on
# the root, and for the hack a --window-id that names a pixmap or an InputOnly
# window. The screen, the server's screen saver, the grabs and the cursor stay
# as they were, and nothing is printed again and again.
source "$(dirname "$0")/lib.sh" "$@"
HOST=${3:?usage: visuals.sh cindrel x11_probe hack_host}

# run_refused WHAT SAYS ARGS...: the program with ARGS ends by itself with
# status 1 and one line on standard error holding SAYS; the X state is untouched.
run_refused() {
    local what=$1 says=$2
    shift 2
    shot "$work/before.rgb"
    start_cindrel "$@"
    wait_exit 10
    [[ $status == 1 ]] || fail "$what: status $status: $(head -c 2000 "$work/cindrel.log")"
    [[ $(wc -l <"$work/cindrel.log") == 1 ]] || fail "$what: output $(head -c 2000 "$work/cindrel.log")"
    grep -q "^cindrel: .*$says" "$work/cindrel.log" || fail "$what: says $(cat "$work/cindrel.log")"
    [[ $("$PROBE" saver) == "saver off, timeout 600" ]] || fail "$what: afterwards $("$PROBE" saver)"
    expect_restored 600
    pass "$what: status 1, '$(cat "$work/cindrel.log")', nothing changed"
}

start_xvfb -screen 0 "${WIDTH}x${HEIGHT}x8"
[[ $(xdpyinfo | awk '/depth of root window/ { print $5 }') == 8 ]] || fail "the server's root is not 8 deep"
xset s 600
run_refused "/s at depth 8" "not TrueColor of depth 16, 24 or 32 (depth 8)" /s
run_refused "--root at depth 8" "not TrueColor of depth 16, 24 or 32 (depth 8)" --root
end "$xvfb_pid"

start_xvfb
xset s 600
rm -f "$work/host.in"
mkfifo "$work/host.in"
"$HOST" 10 10 200 100 screenshot <"$work/host.in" >"$work/host.out" 2>&1 &
started+=($!)
exec 7>"$work/host.in"
wait_for 100 grep -q '^0x' "$work/host.out" || fail "no host window: $(cat "$work/host.out")"
pixmap=$(xprop -id "$(head -n1 "$work/host.out")" _SCREENSAVER_SCREENSHOT | awk '/pixmap id/ { print $NF }')
[[ $pixmap == 0x* ]] || fail "no pixmap on the host window"
run_refused "--window-id of a pixmap" "$pixmap is not a window that can be drawn in" --window-id "$pixmap"
"$PROBE" input-only 60 >"$work/input-only.out" 2>&1 &
started+=($!)
wait_for 100 grep -q '^0x' "$work/input-only.out" || fail "no InputOnly window: $(cat "$work/input-only.out")"
input_only=$(head -n1 "$work/input-only.out")
run_refused "--window-id of an InputOnly window" "$input_only is not a window that can be drawn in" --window-id "$input_only"
exec 7>&-
