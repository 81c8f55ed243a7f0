#!/usr/bin/env bash
# /s with two monitors: Wine reads Xinerama heads (UseXRandR=N), which follow
# the RandR monitors of the X screen. The saver covers the whole virtual
# screen, also when the primary is on the right and the virtual screen starts
# at x = -1920, and at 144 dpi (LogPixels), where it still covers the physical
# pixels; each monitor keeps the picture, the ball reaches both, and a key
# ends it with the screen as it was.
source "$(dirname "$0")/lib.sh" "$@"
WIDTH=3840 HEIGHT=1080

# Wine keeps the monitors it saw in the prefix's registry, and the other tests
# expect one monitor: this test runs on a registry of its own, in a prefix that
# shares the other's Windows folder (only the registry changes).
[[ -f $PREFIX/system.reg ]] || fail "no Wine prefix at $PREFIX (the wine.prefix test makes it)"
mkdir "$work/prefix"
cp -a "$PREFIX"/{.update-timestamp,system.reg,user.reg,userdef.reg,dosdevices} "$work/prefix/"
ln -s "$PREFIX/drive_c" "$work/prefix/drive_c"
PREFIX=$work/prefix WINEPREFIX=$work/prefix

# primary monitor | the virtual screen Windows reports (x y width height) | LogPixels
cases=(
    "LEFT|0 0 3840 1080|96"
    "RIGHT|-1920 0 3840 1080|144"
)

monitor_differs() {  # GEOMETRY (WxH+X+Y): how many pixels of the last shot differ from the picture there
    [[ -f $work/was-$1.rgb ]] ||
        convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/picture.rgb" -crop "$1" +repage "rgb:$work/was-$1.rgb"
    compare -metric AE -size "${1%%+*}" -depth 8 "rgb:$work/was-$1.rgb" \
        -size "${WIDTH}x${HEIGHT}" -depth 8 -extract "$1" "rgb:$work/now.rgb" null: 2>&1 || true
}

convert -size "${WIDTH}x${HEIGHT}" -depth 8 gradient:'#2060c0-#30c080' \
    -fill white -draw 'rectangle 100,100 300,200' -draw 'rectangle 2100,700 2400,900' "$work/picture.png"
convert "$work/picture.png" -depth 8 "rgb:$work/picture.rgb"
monitors=("1920x1080+0+0" "1920x1080+1920+0")

for case in "${cases[@]}"; do
    IFS='|' read -r primary virtual dpi <<<"$case"
    start_session
    left=LEFT right=RIGHT
    [[ $primary == LEFT ]] && left='*LEFT' || right='*RIGHT'
    xrandr --setmonitor "$left" 1920/508x1080/286+0+0 screen >/dev/null
    xrandr --setmonitor "$right" 1920/508x1080/286+1920+0 none >/dev/null
    # Read when Wine's session starts: set it, then start a session afresh.
    win reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null
    [[ $dpi == 96 ]] || win reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    restart_wine
    metrics=$(win "$TOOLS/screen_metrics.exe" | tr -d '\r')
    [[ $metrics == "monitors 2 virtual $virtual" ]] || fail "primary $primary: Windows reports $metrics"
    store_setting ColorA 1 && store_setting ColorB 1 && store_setting ColorE 9

    display -geometry +0+0 -borderwidth 0 "$work/picture.png" &
    started+=($!)
    wait_for 400 same_as "$work/picture.rgb" || fail "the picture did not come up on the screen"
    start_scr /s
    wait_for 400 changed_since "$work/picture.rgb" || fail "primary $primary: no ball on the screen"
    geometry=$(xwininfo -name Cindrel | awk '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ { printf "%s ", $NF }')
    [[ $geometry == "0 0 $WIDTH $HEIGHT " ]] || fail "primary $primary: saver window (x y width height) $geometry"
    shot "$work/now.rgb"
    for m in "${monitors[@]}"; do
        differ=$(monitor_differs "$m")
        ((differ < 1920 * 1080 / 50)) || fail "primary $primary: monitor $m shows $differ pixels off the picture"
    done
    pass "primary $primary, virtual screen $virtual, $dpi dpi: one window over both monitors, each showing the picture"

    seen=()
    for ((i = 0; i < 120 && ${#seen[@]} < ${#monitors[@]}; i++)); do
        sleep 0.25
        shot "$work/now.rgb"
        for m in "${monitors[@]}"; do
            [[ " ${seen[*]} " == *" $m "* ]] && continue
            (($(monitor_differs "$m") > 0)) && seen+=("$m")
        done
    done
    ((${#seen[@]} == ${#monitors[@]})) || fail "primary $primary: the ball reached only ${seen[*]:-no monitor} in 30 s"
    pass "primary $primary: the ball reached both monitors"

    xdotool key a
    expect_exit "primary $primary: after a key"
    wait_for 100 same_as "$work/picture.rgb" ||
        fail "primary $primary: after the run $(differing "$work/picture.rgb" "$work/now.rgb") pixels differ"
    pass "primary $primary: a key ends it, the screen as before"

    end_started
    started=()
    timeout 20 wineserver -k 2>/dev/null || true
    end "$wineserver_pid"
    wineserver_pid=""
    end "$xvfb_pid"
    xvfb_pid=""
done
