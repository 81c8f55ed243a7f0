#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# A click or a mouse move of six pixels on either axis ends the run; moves of
# five pixels either way do not. Each end leaves the desktop and the screen-saver
# timeout it found (600 or 0) as they were.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
set_picture
settings ColorA=1 ColorB=0 ColorE=9

# how it is ended (xdotool arguments) | the screen-saver timeout found
cases=(
    "click 1|600"
    "mousemove_relative 6 0|0"
    "mousemove_relative -- 0 -6|600"
)
for case in "${cases[@]}"; do
    IFS='|' read -r action found <<<"$case"
    xset s "$found"
    start_saver
    # shellcheck disable=SC2086
    xdotool $action
    wait_exit 5
    [[ $status == 0 ]] || fail "$action: status $status"
    expect_restored "$found"
    pass "$action ends it, timeout $found put back"
done

# The anchor is where the pointer was when the window showed.
xset s 600
start_saver
xdotool mousemove_relative 5 5
xdotool mousemove_relative -- -10 -10
# Two frames on, the moves have been handled: a run they ended would draw no more.
drawn_twice || fail "the ball stopped moving after moves of five pixels: $(cat "$work/cindrel.log")"
running "$cindrel_pid" || fail "a move of five pixels ended the run"
pass "moves of five pixels (+5,+5 then -5,-5 from the anchor) do not end it"
xdotool mousemove_relative 11 0
wait_exit 5
[[ $status == 0 ]] || fail "a sixth pixel: status $status"
expect_restored 600
pass "a sixth pixel from the anchor ends it"
