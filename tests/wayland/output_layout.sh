#!/usr/bin/env bash
# Three outputs that differ, side by side, the first left of the layout's
# origin: 1280 x 800; 1024 x 768 at scale 2; 800 x 600 turned 90 degrees; each
# with a picture of its own. The snapshot (a test build's dump) is each
# output's own desktop pixel for pixel, and a step held on the screen
# (CINDREL_TEST_HOLD) is what the compositor shows on each output: a step,
# found by cindrel-render's run of the same seed, at which the ball lies
# across the join of the first two outputs, half on each. Then each
# of the other seven transforms on the third output: its snapshot is grim's.
# (sway's transforms turn clockwise, wl_output's counter-clockwise: sway's 90
# is the 270 the saver is told, so 90 and 270 are both needed to tell them apart.)
source "$(dirname "$0")/lib.sh" "$1" "$2"
RENDER=${3:?usage: output_layout.sh path/to/cindrel path/to/pointer path/to/cindrel-render}

start_sway
as_user swaymsg create_output >/dev/null
as_user swaymsg create_output >/dev/null

# name, mode, position, what else, and the output's place in the desktop
# (device pixels: the layout's origin is the first output's left edge).
outputs=(
    "HEADLESS-1 1280x800 -1280,0 scale_1 0,0"
    "HEADLESS-2 1024x768 0,0 scale_2 1280,0"
    "HEADLESS-3 800x600 512,0 transform_90 2304,0"
)
desktop=2904x800

# Its own picture, of the output's size in device pixels, so that sway shows
# it pixel for pixel: a gradient of its own colours with a block near its
# top-left corner and a bar along its bottom, so a turn or a mirror shows.
make_output_picture() {
    local name=$1 size=$2 from=$3 to=$4 w=${2%x*} h=${2#*x}
    convert -size "$size" -depth 8 gradient:"$from-$to" -fill white -draw 'rectangle 30,30 130,90' \
        -fill black -draw "rectangle 0,$((h - 20)) $((w / 2)),$((h - 1))" "$work/$name.png"
    convert "$work/$name.png" -depth 8 "rgb:$work/$name.rgb"
    chmod 644 "$work/$name.png"
}
make_output_picture HEADLESS-1 1280x800 '#2060c0' '#e0a040'
make_output_picture HEADLESS-2 1024x768 '#40c060' '#602080'
make_output_picture HEADLESS-3 600x800 '#c02030' '#20c0c0'
make_output_picture HEADLESS-3-across 800x600 '#c02030' '#20c0c0'

for entry in "${outputs[@]}"; do
    read -r name mode position extra _ <<<"$entry"
    as_user swaymsg -- output "$name" resolution "$mode" position "${position%,*}" "${position#*,}" \
        "${extra%_*}" "${extra#*_}" bg "$work/$name.png" fill >/dev/null || fail "sway refused the layout of $name"
done

# shows PICTURE NAME: the output shows that picture, exactly (its shot kept
# as before-NAME.rgb): the wait for sway and its background to settle.
shows() { shot "$work/before-$2.rgb" "$2" && cmp -s "$work/before-$2.rgb" "$work/$1.rgb"; }
for entry in "${outputs[@]}"; do
    read -r name _ <<<"$entry"
    wait_for 400 shows "$name" "$name" || fail "$name does not show its picture"
done

# crop PPM SIZE X,Y OUT: one output's place out of a dumped desktop, as raw RGB.
crop() {
    convert "$1" -crop "$2+${3/,/+}" +repage -depth 8 "rgb:$4"
}
# device_size NAME: the output's size in device pixels, from grim's shot of it.
device_size() { as_user grim -o "$1" -t ppm - | identify -format '%wx%h' -; }
pixels_differ() { compare -metric AE -size "$3" -depth 8 "rgb:$1" "rgb:$2" null: 2>&1 || true; }

dump=$work/dump
mkdir -p "$dump" && chown "$test_user" "$dump"
settings ColorA=1 ColorB=1 ColorE=9
# The ball's path depends on the seed and the desktop's size alone: over a
# black desktop of that size, the first step whose ball (all that is not
# black) has at least five columns on either side of x = 1280.
convert -size "$desktop" xc:black "$work/black.png"
"$RENDER" --seed 7 --steps 900 --speed 9 --sensy --crazy --no-progress --crop 40x800+1260+0 \
    "$work/black.png" -o "$work/strip/" >"$work/render.log" 2>&1 || fail "cindrel-render: $(cat "$work/render.log")"
# (awk reads to the end: an early exit would fail the pipe.)
steps=$(identify -format '%f %@\n' "$work/strip/"*.png 2>/dev/null |
    awk '{ split($2, b, /[x+]/) } !found && b[1] > 0 && b[3] <= 15 && b[3] + b[1] >= 25 { found = 1; print 0 + substr($1, 6, 6) }')
[[ -n $steps ]] || fail "seed 7 never takes the ball across x = 1280 in 900 steps"
start_cindrel CINDREL_TEST_SEED=7 CINDREL_TEST_STEPS="$steps" CINDREL_TEST_HOLD=1 CINDREL_TEST_DUMP="$dump" /s
wait_for 1200 test -f "$dump/step-$steps.ppm" || fail "no step $steps was dumped: $(cat "$work/cindrel.log")"
[[ $(identify -format '%wx%h' "$dump/snapshot.ppm") == "$desktop" ]] ||
    fail "the desktop is $(identify -format '%wx%h' "$dump/snapshot.ppm"), not $desktop"
# red X: the ball's pure red pixels (which no picture has) in the dumped
# step's ten columns from X.
red() {
    convert "$dump/step-$steps.ppm" -crop "10x800+$1+0" +repage -fuzz 10% -fill black +opaque red \
        -fill white -opaque red -format '%[fx:round(mean*w*h)]' info:
}
(($(red 1270) > 0 && $(red 1280) > 0)) || fail "at step $steps the ball is not across the join: $(red 1270), $(red 1280) red pixels"

for entry in "${outputs[@]}"; do
    read -r name _ _ _ place <<<"$entry"
    size=$(device_size "$name")
    crop "$dump/snapshot.ppm" "$size" "$place" "$work/snapshot-$name.rgb"
    cmp -s "$work/snapshot-$name.rgb" "$work/before-$name.rgb" ||
        fail "$name: the snapshot at $place differs from its desktop in $(pixels_differ "$work/snapshot-$name.rgb" "$work/before-$name.rgb" "$size") of its pixels"
    # What the compositor shows of step K, once it has shown it.
    crop "$dump/step-$steps.ppm" "$size" "$place" "$work/step-$name.rgb"
    shows_step() { shot "$work/held-$1.rgb" "$1" && cmp -s "$work/held-$1.rgb" "$work/step-$1.rgb"; }
    wait_for 100 shows_step "$name" ||
        fail "$name shows step $steps with $(pixels_differ "$work/held-$name.rgb" "$work/step-$name.rgb" "$size") pixels wrong"
    # Its own desktop but for the ball's track, not another output's.
    differ=$(pixels_differ "$work/held-$name.rgb" "$work/before-$name.rgb" "$size")
    ((differ < ${size%x*} * ${size#*x} / 20)) || fail "$name: $differ pixels differ from its own desktop by step $steps"
    pass "$name ($size at $place): its snapshot is its desktop; step $steps (the ball across the join) shows as dumped ($differ pixels of the ball's track)"
done
key
wait_exit 20
[[ $status == 0 ]] || fail "a key: status $status: $(cat "$work/cindrel.log")"

# The other transforms on the third output: the snapshot is grim's picture of it.
for transform in 180 270 flipped flipped-90 flipped-180 flipped-270 normal; do
    picture=HEADLESS-3-across size=800x600
    [[ $transform == *90 || $transform == *270 ]] && picture=HEADLESS-3 size=600x800
    as_user swaymsg output HEADLESS-3 transform "$transform" bg "$work/$picture.png" fill >/dev/null
    wait_for 400 shows "$picture" HEADLESS-3 || fail "HEADLESS-3 does not show its picture at $transform"
    rm -rf "$dump" && mkdir -p "$dump" && chown "$test_user" "$dump"
    start_cindrel CINDREL_TEST_STEPS=1 CINDREL_TEST_DUMP="$dump" /s
    wait_exit 60
    [[ $status == 0 && -f $dump/snapshot.ppm ]] || fail "$transform: status $status: $(cat "$work/cindrel.log")"
    # HEADLESS-3 is the last, right of HEADLESS-2's 1024 device pixels.
    crop "$dump/snapshot.ppm" "$size" 2304,0 "$work/snapshot-3.rgb"
    cmp -s "$work/snapshot-3.rgb" "$work/before-HEADLESS-3.rgb" ||
        fail "transform $transform: the snapshot differs from grim's in $(pixels_differ "$work/snapshot-3.rgb" "$work/before-HEADLESS-3.rgb" "$size") pixels"
    pass "transform $transform ($size): the snapshot is grim's"
done

# A fractional scale, turned: 800 x 600 at 1.5, 400 x 533 in the layout, still
# 600 x 800 device pixels. grim draws it at 1.5 times its layout size, one row
# short, so its shot is stretched to the snapshot's size and compared by
# distance: a wrong turn or mirror is ten times further off.
as_user swaymsg output HEADLESS-3 transform 90 scale 1.5 bg "$work/HEADLESS-3.png" fill >/dev/null
# distance A B: the normalised RMSE of two 600 x 800 raw shots.
distance() {
    compare -metric RMSE -size 600x800 -depth 8 "rgb:$1" "rgb:$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true
}
near() { awk -v d="$1" 'BEGIN { exit !(d != "" && d < 0.03) }'; }
near_picture() {
    as_user grim -s 1.5 -o HEADLESS-3 -t ppm - | convert ppm:- -resize '600x800!' -depth 8 "rgb:$work/before-3.rgb" &&
        near "$(distance "$work/before-3.rgb" "$work/HEADLESS-3.rgb")"
}
wait_for 400 near_picture || fail "HEADLESS-3 does not show its picture at scale 1.5"
rm -rf "$dump" && mkdir -p "$dump" && chown "$test_user" "$dump"
start_cindrel CINDREL_TEST_STEPS=1 CINDREL_TEST_DUMP="$dump" /s
wait_exit 60
[[ $status == 0 && -f $dump/snapshot.ppm ]] || fail "scale 1.5: status $status: $(cat "$work/cindrel.log")"
crop "$dump/snapshot.ppm" 600x800 2304,0 "$work/snapshot-3.rgb"
far=$(distance "$work/snapshot-3.rgb" "$work/before-3.rgb")
near "$far" || fail "scale 1.5, turned: the snapshot is $far (RMSE) from grim's"
pass "scale 1.5, turned (600x800): the snapshot is grim's but for its resampling ($far RMSE)"
