#!/usr/bin/env bash
# One seed, one run: CINDREL.SCR /s started with a fixed seed (a test build's
# CINDREL_TEST_SEED) shows, after K steps, the very frame that cindrel-render
# makes of the same seed, settings and picture, pixel for pixel. A few seeds;
# SensyBall only, CrazyBall only and both. A difference is a fault of a backend.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3"
RENDER=${4:?usage: same_run.sh CINDREL.SCR prefix shots path/to/cindrel-render}
source "$(dirname "$0")/../shell/same_run.sh"
start_session
clear_settings

# The picture in an X window at the top left (Wine blacks the root window).
convert -size "${WIDTH}x${HEIGHT}" -depth 8 gradient:'#2060c0-#30c080' \
    -fill white -draw 'rectangle 100,100 300,200' "$work/picture.png"
convert "$work/picture.png" -depth 8 "rgb:$work/picture.rgb"
display -geometry +0+0 -borderwidth 0 "$work/picture.png" &
started+=("$!")
wait_for 400 same_as "$work/picture.rgb" || fail "the picture did not come up on the screen"

store_settings() { store_setting ColorA "$1" && store_setting ColorB "$2" && store_setting ColorE "$3"; }

run_saver() {
    xdotool mousemove 400 300
    CINDREL_TEST_SEED=$1 CINDREL_TEST_STEPS=$2 CINDREL_TEST_DUMP=$(winepath -w "$3") start_scr /s
    wait_exit 60
    [[ $status == 0 ]] || fail "seed $1: CINDREL.SCR /s status $status (a build without CINDREL_TEST_HOOKS runs on): $(cat "$work/scr.log")"
}

same_runs
