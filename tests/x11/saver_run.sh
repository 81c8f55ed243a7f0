#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# cindrel /s covers the screen with the desktop as it was, the ball moving over
# it, holds keyboard and pointer with the cursor hidden and the X screen saver
# held off (the user's timeout untouched); a key ends it and leaves everything as it found it.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
set_picture
xset s 600
# SensyBall only, fast: the ball is always on the screen and moves far between shots.
settings ColorA=1 ColorB=0 ColorE=9

start_saver
geometry=$(xwininfo -name Cindrel | awk '/Absolute upper-left X|Absolute upper-left Y|Width|Height|Override/ { printf "%s ", $NF }')
[[ $geometry == "0 0 $WIDTH $HEIGHT yes " ]] || fail "saver window geometry (x y width height override): $geometry"
held_off || fail "the server's screen saver would start during the run"
[[ $(timeout_now) == 600 ]] || fail "screen-saver timeout $(timeout_now) during the run: the user's is 600"
[[ $("$PROBE" grab || true) == "keyboard held, pointer held" ]] || fail "during the run: $("$PROBE" grab)"
[[ $("$PROBE" cursor || true) == "cursor blank" ]] || fail "during the run: $("$PROBE" cursor)"
pass "full screen, above the window manager, grabs held, cursor hidden, screen saver off"

# Only what the run uses is mapped: the picture decoders are opened when a
# picture file is read (a hack's folder picture), libxcb-sync by the watcher
# alone, and no toolkit comes in.
unused=$(awk '$6 ~ /\/lib(png[0-9]*|jpeg|z|xcb-sync)\.so|\/libQt/ { print $6 }' "/proc/$cindrel_pid/maps" | sort -u | tr '\n' ' ')
[[ -z $unused ]] || fail "the /s run maps $unused"
pass "no picture decoder, XSync or Qt library mapped"

# The ball moves: two shots differ, but only a little, and most of the screen
# is still the picture (smear and ash stay near the ball's track).
shot "$work/one.rgb"
wait_for 100 changed_since "$work/one.rgb" || fail "the ball does not move"
shot "$work/two.rgb"
moved=$(differing "$work/one.rgb" "$work/two.rgb")
kept=$(differing "$work/before.rgb" "$work/two.rgb")
pixels=$((WIDTH * HEIGHT))
((moved > 0 && moved < pixels / 100)) || fail "$moved pixels changed between two shots"
((kept < pixels / 50)) || fail "$kept pixels differ from the picture"
pass "ball moves ($moved pixels changed between shots, $kept differ from the picture)"

# Another client's window mapped above the saver (an override-redirect popup,
# which no window manager holds back), and raised again: the saver goes back
# on top each time and repaints what it had under it from its back image, so
# no pixel of the popup stays on the screen. The probe waits 10 s at most
# where a step takes 17 ms.
magenta() {
    shot "$work/now.rgb"
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/now.rgb" -fill black +opaque '#FF00FF' \
        -format '%[fx:mean>0?1:0]' info:
}
override=$(xdotool search --name '^Cindrel$' | head -1)
"$PROBE" cover 10 >"$work/cover.log" 2>&1 &
cover_pid=$!
started+=("$cover_pid")
wait_pid 30 "$cover_pid"
[[ $status == 0 && $(tr '\n' ' ' <"$work/cover.log") == "covered covered " ]] ||
    fail "a popup over the saver: $(tr '\n' ' ' <"$work/cover.log")(status $status)"
uncovered() { [[ $(magenta) == 0 ]]; }
wait_for 100 uncovered || fail "the popup still shows over the saver"
[[ $(xdotool search --name '^Cindrel$' | head -1) == "$override" ]] || fail "the saver window changed"
running "$cindrel_pid" || fail "the saver ended: $(cat "$work/cindrel.log")"
pass "a popup mapped and raised above the saver is covered again each time, nothing of it left"

xdotool key a
wait_exit 5
[[ $status == 0 ]] || fail "after a key: status $status"
expect_restored 600
pass "a key ends it; desktop, timeout, grabs and cursor as before"

# A server without MIT-SCREEN-SAVER: the timeout itself is switched, 0 during
# the run and the user's again after it.
end "$xvfb_pid"
start_xvfb -extension MIT-SCREEN-SAVER
xset s 600
start_cindrel /s
grabbed() { [[ $("$PROBE" grab || true) == "keyboard held, pointer held" ]]; }
wait_for 200 grabbed || fail "no saver without MIT-SCREEN-SAVER: $(cat "$work/cindrel.log")"
[[ $(timeout_now) == 0 ]] || fail "without MIT-SCREEN-SAVER: timeout $(timeout_now) during the run, expected 0"
xdotool key a
wait_exit 5
[[ $status == 0 ]] || fail "without MIT-SCREEN-SAVER: status $status"
[[ $(timeout_now) == 600 ]] || fail "without MIT-SCREEN-SAVER: timeout $(timeout_now) afterwards, expected 600"
pass "without MIT-SCREEN-SAVER the timeout is 0 during the run and 600 again after it"

# There, a run started while the dialog is open finds the dialog's 0; when the
# dialog closes first, the run must not write that 0 back as it ends.
start_cindrel /c
dialog_pid=$cindrel_pid
wait_for 200 xdotool search --name '^Cindrel Setup$' >/dev/null || fail "no settings dialog"
start_cindrel /s
wait_for 200 grabbed || fail "no saver over the dialog"
kill -s TERM "$dialog_pid"
wait_pid 5 "$dialog_pid"
[[ $(timeout_now) == 600 ]] || fail "without MIT-SCREEN-SAVER: the dialog closed, timeout $(timeout_now)"
xdotool key a
wait_exit 5
[[ $(timeout_now) == 600 ]] || fail "without MIT-SCREEN-SAVER: the overlapping run left timeout $(timeout_now)"
pass "without MIT-SCREEN-SAVER an overlapping run does not write back the 0 it found"
