#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# One seed, one run: cindrel /s started with a fixed seed (a test build's
# CINDREL_TEST_SEED) shows, after K steps, the very frame that cindrel-render
# makes of the same seed, settings and picture, pixel for pixel. A few seeds;
# SensyBall only, CrazyBall only and both. A difference is a fault of a backend.
# Then one run on other pixel formats: the hack in a depth-32 window, /s and
# the hack on a 16-bit screen.
source "$(dirname "$0")/lib.sh" "$1" "$2"
RENDER=${3:?usage: same_run.sh path/to/cindrel path/to/x11_probe path/to/cindrel-render path/to/hack_host}
HOST=${4:?usage: same_run.sh path/to/cindrel path/to/x11_probe path/to/cindrel-render path/to/hack_host}
source "$(dirname "$0")/../shell/same_run.sh"

start_xvfb
set_picture

# run_saver SEED STEPS DUMP: cindrel /s with that seed, dumping into DUMP.
run_saver() {
    CINDREL_TEST_SEED=$1 CINDREL_TEST_STEPS=$2 CINDREL_TEST_DUMP=$3 start_cindrel /s
    wait_exit 60
    [[ $status == 0 ]] || fail "seed $1: cindrel /s status $status (a build without CINDREL_TEST_HOOKS runs on): $(cat "$work/cindrel.log")"
}
store_settings() { settings ColorA="$1" ColorB="$2" ColorE="$3"; }

same_runs

# Where the window's pixels are not the back image's words, the core still
# draws on 24-bit colours and only what reaches the screen is converted: the
# dumped steps are cindrel-render's frames of the dumped snapshot, and the
# screen shows them in its own format.
export HOME=$work/home
mkdir -p "$HOME" && printf 'grabDesktopImages: True\n' >"$HOME/.xscreensaver"
seed=1 steps=240
store_settings 1 1 1
render_flags=(--seed "$seed" --steps "$steps" --speed 1 --sensy --crazy --no-progress)

# start_held WHAT DUMP ARGS...: the program with ARGS and the seed, until it
# has presented the step it dumps and holds on the screen; cindrel-render's
# frame of the dump's snapshot in DUMP/render.png.
start_held() {
    local what=$1 dump=$2
    shift 2
    mkdir -p "$dump"
    CINDREL_TEST_SEED=$seed CINDREL_TEST_STEPS=$steps CINDREL_TEST_DUMP=$dump CINDREL_TEST_HOLD=1 start_cindrel "$@"
    wait_for 600 test -f "$dump/step-$steps.ppm" || fail "$what: no step $steps: $(cat "$work/cindrel.log")"
    "$RENDER" "${render_flags[@]}" "$dump/snapshot.ppm" -o "$dump/render.png" >"$work/render.log" 2>&1 ||
        fail "$what: cindrel-render: $(cat "$work/render.log")"
}
# end_held WHAT DUMP: the program ends with status 0 (after a key or SIGTERM),
# and the step it dumped is cindrel-render's frame.
end_held() {
    wait_exit 20
    [[ $status == 0 ]] || fail "$1: status $status: $(cat "$work/cindrel.log")"
    local differ
    differ=$(pixels_differ "$2/render.png" "$2/step-$steps.ppm")
    [[ $differ == 0 ]] || fail "$1: step $steps differs from cindrel-render's in $differ pixels"
}

# A compositing host's depth-32 window: the hack's pixels there are opaque.
start_host 0 0 "$WIDTH" "$HEIGHT" monitor argb
start_held "the hack in a depth-32 window" "$work/dump-argb" --window-id "$window"
[[ $(pixels_differ "$work/picture.png" "$work/dump-argb/snapshot.ppm") == 0 ]] ||
    fail "the hack in a depth-32 window: its snapshot differs from the daemon's depth-24 picture"
convert "$work/dump-argb/render.png" -depth 8 "rgb:$work/render.rgb"
argb_shows() { [[ $("$PROBE" argb-shot "$window" "$work/argb.rgb") == "0 not opaque" ]] && cmp -s "$work/argb.rgb" "$1"; }
wait_for 100 argb_shows "$work/render.rgb" ||
    fail "the depth-32 window: $("$PROBE" argb-shot "$window" "$work/argb.rgb"), $(differing "$work/argb.rgb" "$work/render.rgb") pixels differ from cindrel-render's frame"
kill -s TERM "$cindrel_pid"
end_held "the hack in a depth-32 window" "$work/dump-argb"
end_host
pass "the hack in a depth-32 window: cindrel-render's frame, every pixel opaque"
end "$xvfb_pid"

# A 16-bit screen: 565, as its visual says.
start_xvfb -screen 0 "${WIDTH}x${HEIGHT}x16"
xdpyinfo >"$work/xdpyinfo.txt"
{ grep -q 'depth of root window: *16 planes' "$work/xdpyinfo.txt" &&
    grep -q 'red, green, blue masks: *0xf800, 0x7e0, 0x1f' "$work/xdpyinfo.txt"; } ||
    fail "the server's root is not 16-bit RGB565: $(grep -m3 'depth of root\|masks' "$work/xdpyinfo.txt")"
display -window root "$work/picture.png" || true
shot "$work/before.rgb"
found_timeout=$(timeout_now)
# screen_shows RGB: the screen, seen in its own 565, is RGB (raw 8-bit).
screen_shows() {
    shot "$work/now.rgb" && reduce_565 "rgb:$work/now.rgb" "rgb:$work/now-565.rgb" && cmp -s "$work/now-565.rgb" "$1"
}

# /s: its snapshot is the screen, widened by repeating the top bits; the step
# on the screen is cindrel-render's frame cut to 565; a key ends the run, and
# the desktop is as it was.
reduce_565 "rgb:$work/before.rgb" "$work/before-565.ppm"
start_held "/s at depth 16" "$work/dump-16" /s
[[ $(pixels_differ "$work/before-565.ppm" "$work/dump-16/snapshot.ppm") == 0 ]] ||
    fail "/s at depth 16: the snapshot differs from the screen in $(pixels_differ "$work/before-565.ppm" "$work/dump-16/snapshot.ppm") pixels"
reduce_565 "$work/dump-16/render.png" "rgb:$work/render-565.rgb"
wait_for 100 screen_shows "$work/render-565.rgb" ||
    fail "/s at depth 16: the screen differs from cindrel-render's frame in 565 in $(differing "$work/now-565.rgb" "$work/render-565.rgb") pixels"
xdotool key space
end_held "/s at depth 16" "$work/dump-16"
expect_restored "$found_timeout"
pass "/s at depth 16: the snapshot is the screen, the screen cindrel-render's frame in 565, a key ends it, nothing changed"

# The hack in a depth-16 window, with the daemon's depth-16 picture of it.
start_host 0 0 "$WIDTH" "$HEIGHT" monitor
start_held "the hack in a depth-16 window" "$work/dump-hack-16" --window-id "$window"
[[ $(pixels_differ "$work/before-565.ppm" "$work/dump-hack-16/snapshot.ppm") == 0 ]] ||
    fail "the hack in a depth-16 window: its snapshot differs from the daemon's picture"
reduce_565 "$work/dump-hack-16/render.png" "rgb:$work/render-565.rgb"
wait_for 100 screen_shows "$work/render-565.rgb" ||
    fail "the hack in a depth-16 window: it differs from cindrel-render's frame in 565 in $(differing "$work/now-565.rgb" "$work/render-565.rgb") pixels"
kill -s TERM "$cindrel_pid"
end_held "the hack in a depth-16 window" "$work/dump-hack-16"
end_host
pass "the hack in a depth-16 window: cindrel-render's frame in 565"
