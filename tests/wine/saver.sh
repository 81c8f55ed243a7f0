#!/usr/bin/env bash
# /s: the saver window comes up holding the picture that was on the screen
# before (an X window showing a known picture: Wine blacks the root window)
# with the ball on it; screen-saver activation is off while it runs and on
# after it. A key, a click and a mouse move of six pixels end it; moves of five
# pixels do not. The cursor is hidden while it runs. After each run the screen
# is as it was, the cursor shows and nothing holds the keyboard or the pointer.
source "$(dirname "$0")/lib.sh" "$@"
PROBE_X11=${4:?usage: saver.sh CINDREL.SCR prefix shots path/to/x11_probe}
start_session
clear_settings

# Most pixels differ from the picture, or nearly none (the ball's track).
covered() { shot "$work/now.rgb" && (($(differing "$work/picture.rgb" "$work/now.rgb") > WIDTH * HEIGHT / 2)); }
near_picture() { shot "$work/now.rgb" && (($(differing "$work/picture.rgb" "$work/now.rgb") < WIDTH * HEIGHT / 50)); }

# The picture: a gradient with a white block and no pure red, so the ball shows.
convert -size "${WIDTH}x${HEIGHT}" -depth 8 gradient:'#2060c0-#30c080' \
    -fill white -draw 'rectangle 100,100 300,200' "$work/picture.png"
convert "$work/picture.png" -depth 8 "rgb:$work/picture.rgb"
show_picture() {
    display -geometry +0+0 -borderwidth 0 "$work/picture.png" &
    display_pid=$!
    started+=("$display_pid")
    wait_for 400 same_as "$work/picture.rgb" || fail "the picture did not come up on the screen"
}
show_picture

# start_saver: /s with the pointer at (400, 300); waits until the ball is on the
# screen, so the window is up and its first mouse move has anchored.
start_saver() {
    xdotool mousemove 400 300
    start_scr /s
    wait_for 400 changed_since "$work/picture.rgb" || fail "no ball on the screen"
    wait_for 200 focused_on Cindrel || fail "the saver's window does not have the keyboard focus"
}

# A run, ended by a key: the snapshot fills the window, the ball is drawn on it.
set_active 1
start_saver
shot "$work/run.rgb"
changed=$(differing "$work/picture.rgb" "$work/run.rgb")
((changed > 0 && changed < WIDTH * HEIGHT / 50)) ||
    fail "the saver's window differs from the picture in $changed pixels"
convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/run.rgb" -fill black +opaque '#FF0000' \
    -format '%[fx:mean>0?1:0]' info: | grep 1 >/dev/null || fail "no red of the ball on the screen"
expect_active 0 "during the run"
[[ $("$PROBE_X11" cursor || true) == "cursor blank" ]] || fail "during the run: $("$PROBE_X11" cursor)"
pass "the window shows the picture with the ball ($changed pixels differ), activation off, no cursor"
xdotool key a
expect_exit "after a key"
expect_active 1 "after the run"
wait_for 100 same_as "$work/picture.rgb" ||
    fail "after the run the screen differs from before in $(differing "$work/picture.rgb" "$work/now.rgb") pixels"
[[ $("$PROBE_X11" cursor || true) == "cursor visible" ]] || fail "after the run: $("$PROBE_X11" cursor)"
# shellcheck disable=SC2016  # expanded afresh on each try, by eval
wait_for 100 eval '[[ $("$PROBE_X11" grab) == "keyboard free, pointer free" ]]' ||
    fail "after the run: $("$PROBE_X11" grab)"
pass "a key ends it, activation on after it, the screen as before, the cursor back, nothing grabbed"

# how it is ended (xdotool arguments) | activation found
cases=(
    "click 1|0"
    "mousemove_relative 6 0|1"
    "mousemove_relative -- 0 -6|0"
)
for case in "${cases[@]}"; do
    IFS='|' read -r action found <<<"$case"
    set_active "$found"
    start_saver
    # shellcheck disable=SC2086
    xdotool $action
    expect_exit "after $action"
    expect_active 1 "after the run ended by $action"
    wait_for 100 same_as "$work/picture.rgb" || fail "after $action the screen is not as before"
    pass "$action ends it (activation $found before, on after)"
done

# Asked to close from outside (taskkill sends WM_CLOSE), it ends as on a key.
set_active 1
start_saver
win taskkill /im "$(basename "$SCR")" >/dev/null 2>&1 || fail "taskkill could not reach the saver"
expect_exit "after taskkill"
expect_active 1 "after the run closed by taskkill"
wait_for 100 same_as "$work/picture.rgb" || fail "after taskkill the screen is not as before"
[[ $("$PROBE_X11" cursor || true) == "cursor visible" ]] || fail "after taskkill: $("$PROBE_X11" cursor)"
pass "closed from outside, it ends as on a key: activation on, the screen as before, the cursor back"

# Moves of five pixels from the anchor, either way, do not end it; a sixth does.
start_saver
xdotool mousemove_relative 5 5
xdotool mousemove_relative -- -10 -10
sleep 1
running "$scr_pid" || fail "a move of five pixels ended the run"
shot "$work/one.rgb"
wait_for 100 changed_since "$work/one.rgb" || fail "the ball stopped after a move of five pixels"
pass "moves of five pixels (+5,+5 then -5,-5 from the anchor) do not end it"

# While it runs, the picture is the saver's own: with the X window that
# showed it gone, the screen still shows it.
end "$display_pid"
sleep 0.5
shot "$work/alone.rgb"
changed=$(differing "$work/picture.rgb" "$work/alone.rgb")
((changed < WIDTH * HEIGHT / 50)) || fail "without the picture's window the saver shows $changed other pixels"
pass "the saver's window holds the snapshot itself"

# Uncovered, it paints itself again from its back image.
convert -size "${WIDTH}x${HEIGHT}" xc:magenta "$work/cover.png"
display -geometry +0+0 -borderwidth 0 "$work/cover.png" &
cover_pid=$!
started+=("$cover_pid")
wait_for 400 covered || fail "the cover did not come up"
end "$cover_pid"
wait_for 100 near_picture ||
    fail "uncovered, the saver's window shows $(differing "$work/picture.rgb" "$work/now.rgb") pixels not of the picture"
pass "uncovered, it repaints the snapshot"
xdotool mousemove_relative 11 0
expect_exit "after a sixth pixel"
pass "a sixth pixel from the anchor ends it"
