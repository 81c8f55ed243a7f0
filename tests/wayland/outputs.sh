#!/usr/bin/env bash
# Two outputs, the second at scale 2 right of the first: the saver covers both,
# the ball reaches both, and on the scale-2 output it is 20 x 20 device pixels
# as on the other, not doubled.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
as_user swaymsg create_output >/dev/null
as_user swaymsg output HEADLESS-2 resolution "${WIDTH}x${HEIGHT}" position "$WIDTH" 0 scale 2 \
    bg "$work/picture.png" fill >/dev/null
output_shows_picture() { shot "$work/$1.rgb" "$1" && cmp -s "$work/$1.rgb" "$work/picture.rgb"; }
wait_for 200 output_shows_picture HEADLESS-2 || fail "HEADLESS-2 does not show the picture"
cp "$work/HEADLESS-2.rgb" "$work/before-2.rgb"
shot "$work/before-1.rgb" HEADLESS-1
settings ColorA=1 ColorB=1 ColorE=9

start_cindrel /s
changed() { shot "$work/now-$1.rgb" "HEADLESS-$1" && ! cmp -s "$work/now-$1.rgb" "$work/before-$1.rgb"; }
# The ball's pure red (255, 0, 0), which the picture lacks: the bounding box
# of the shot's red pixels, everything else made white and trimmed away.
ball_box() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" -fuzz 10% -fill white +opaque red -trim \
        -format '%w %h' info: 2>/dev/null
}
ball_on() {
    changed "$1" || return 1
    local w h
    read -r w h <<<"$(ball_box "$work/now-$1.rgb")"
    [[ -n $w ]] && ((w >= 12 && w <= 20 && h >= 12 && h <= 20))
}
for n in 1 2; do
    # Passes go both ways across the desktop; at speed 9 one takes two seconds or so.
    wait_for 600 ball_on "$n" || fail "the ball never showed whole on HEADLESS-$n: $(ball_box "$work/now-$n.rgb"), $(cat "$work/cindrel.log")"
    pass "HEADLESS-$n: covered, the ball on it is $(ball_box "$work/now-$n.rgb") device pixels"
done
key
wait_exit 10
[[ $status == 0 ]] || fail "a key: status $status"
restored() { shot "$work/now-$1.rgb" "HEADLESS-$1" && cmp -s "$work/now-$1.rgb" "$work/before-$1.rgb"; }
{ wait_for 100 restored 1 && wait_for 100 restored 2; } || fail "the outputs are not as before"
pass "a key ends it; both outputs as before"
