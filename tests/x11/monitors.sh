#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Two RandR monitors on one X screen (Qt sees two screens): the saver covers
# the root window's whole area with one window, every monitor keeps showing
# its own part of the frozen picture when the desktop underneath goes black,
# the ball reaches each monitor, and a key leaves everything as it was.
# Monitors of the same size, of different sizes (a part of the root no
# monitor shows), of different sizes at different heights with a gap between
# them, and with the primary on the right; at 96 and at 144 dpi, where the
# saver still works in device pixels (the 20 x 20 ball is 20 x 20 pixels on
# the screen). The picture darkens from right to left as well as changing
# from top to bottom, so a monitor showing another's part would differ in
# most of its pixels.
source "$(dirname "$0")/lib.sh" "$@"

# root size | first monitor | second monitor (xrandr --setmonitor NAME GEOMETRY OUTPUT) | Xft.dpi
cases=(
    "3840x1080|LEFT 1920/508x1080/286+0+0 screen|RIGHT 1920/508x1080/286+1920+0 none|96"
    "2880x1080|LEFT 1920/508x1080/286+0+0 screen|RIGHT 960/254x720/190+1920+0 none|96"
    "3000x1440|LEFT 1920/508x1080/286+0+360 screen|RIGHT 960/254x720/190+2040+0 none|96"
    "3840x1080|LEFT 1920/508x1080/286+0+0 screen|*RIGHT 1920/508x1080/286+1920+0 none|144"
)
settings ColorA=1 ColorB=1 ColorE=9

monitor_differs() {  # GEOMETRY (WxH+X+Y): how many pixels of the last shot differ from the picture there
    [[ -f $work/was-$1.rgb ]] ||
        convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/picture.rgb" -crop "$1" +repage "rgb:$work/was-$1.rgb"
    compare -metric AE -size "${1%%+*}" -depth 8 "rgb:$work/was-$1.rgb" \
        -size "${WIDTH}x${HEIGHT}" -depth 8 -extract "$1" "rgb:$work/now.rgb" null: 2>&1 || true
}

# Where the red of the last shot lies, for a failure's line: each patch's box.
red_parts() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/now.rgb" -fuzz 25% -fill black +opaque red \
        -fill white -opaque red -colorspace gray -threshold 50% \
        -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
        awk 'NR > 1 && $NF ~ /255|white/ { printf "%s ", $2 }'
}

for case in "${cases[@]}"; do
    IFS='|' read -r size first second dpi <<<"$case"
    WIDTH=${size%x*} HEIGHT=${size#*x}
    start_xvfb
    # shellcheck disable=SC2086
    { xrandr --setmonitor $first && xrandr --setmonitor $second; } || fail "$size: xrandr --setmonitor failed"
    mapfile -t monitors < <(xrandr --listmonitors | awk 'NR > 1 { split($3, g, /[\/x+]/); print g[1] "x" g[3] "+" g[5] "+" g[6] }')
    ((${#monitors[@]} == 2)) || fail "$size: $(xrandr --listmonitors)"
    primary=$(xrandr --listmonitors | awk 'NR > 1 && $2 ~ /\*/ { gsub(/[+*]/, "", $2); print $2 }')
    primary=${primary:-none}
    set_picture \( -size "${HEIGHT}x${WIDTH}" gradient:'#ffffff-#505050' -rotate 90 \) -compose Multiply -composite
    rm -f "$work"/was-*.rgb
    xset s 600
    echo "Xft.dpi: $dpi" | xrdb -merge

    start_saver
    geometry=$(xwininfo -name Cindrel | awk '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ { printf "%s ", $NF }')
    [[ $geometry == "0 0 $WIDTH $HEIGHT " ]] || fail "$size: saver window (x y width height) $geometry"
    pass "$size, monitors ${monitors[*]}, primary $primary, $dpi dpi: one window over the whole root"

    # The desktop underneath goes black; the saver still shows the picture on each monitor.
    xsetroot -solid black
    shot "$work/now.rgb"
    for m in "${monitors[@]}"; do
        w=${m%%x*} rest=${m#*x} h=${rest%%+*}
        differ=$(monitor_differs "$m")
        ((differ < w * h / 50)) || fail "$size: monitor $m shows $differ pixels off the picture"
    done
    pass "$size: both monitors show the frozen picture over a black desktop"

    # Over a run the ball (and its ash) shows on each monitor, and it is never
    # scaled: its red (the only red on the screen) fits in 20 x 20 pixels.
    seen=()
    for ((i = 0; i < 120 && ${#seen[@]} < ${#monitors[@]}; i++)); do
        sleep 0.25
        shot "$work/now.rgb"
        red=$(convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/now.rgb" -fuzz 25% -fill black +opaque red \
            -trim -format '%w %h' info: 2>/dev/null || true)
        read -r rw rh <<<"$red"
        ((rw <= 20 && rh <= 20)) || fail "$size at $dpi dpi: the ball's red spans $rw x $rh pixels: $(red_parts)"
        for m in "${monitors[@]}"; do
            [[ " ${seen[*]} " == *" $m "* ]] && continue
            (($(monitor_differs "$m") > 0)) && seen+=("$m")
        done
    done
    ((${#seen[@]} == ${#monitors[@]})) || fail "$size: the ball reached only ${seen[*]:-no monitor} in 30 s"
    pass "$size: the ball reached both monitors"

    xdotool key a
    wait_exit 5
    [[ $status == 0 ]] || fail "$size: after a key: status $status"
    [[ $(timeout_now) == 600 ]] || fail "$size: screen-saver timeout $(timeout_now) after the run"
    [[ $("$PROBE" grab || true) == "keyboard free, pointer free" ]] || fail "$size: after the run: $("$PROBE" grab)"
    end "$xvfb_pid"
    xvfb_pid=""
done
