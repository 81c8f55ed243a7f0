#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# cindrel /c on an Xvfb screen split into two RandR monitors (Qt sees two
# screens): the settings dialog is centred on the primary monitor, in the
# desktop's coordinates, whichever side the primary is on and whatever the
# sizes; at Xft.dpi 144 it measures 591 x 377. No window manager, so the
# window stands where the program put it. Within a pixel of the exact centre:
# the twips between them round either way.
source "$(dirname "$0")/../x11/lib.sh" "$@"
WIDTH=3840 HEIGHT=1080
start_xvfb
xdotool mousemove 1 1

near() { (( $1 - $2 <= 1 && $2 - $1 <= 1 )); }

# LEFT, RIGHT as xrandr writes a monitor (W/mmxH/mm+X+Y), a * marking the
# primary; the resolution; the primary's area (x y w h) and the dialog's size.
cases=(
    "*LEFT 1920/508x1080/286+0+0|RIGHT 1920/508x1080/286+1920+0|96|0 0 1920 1080|394 251"
    "LEFT 1920/508x1080/286+0+0|*RIGHT 1920/508x1080/286+1920+0|96|1920 0 1920 1080|394 251"
    "LEFT 1280/339x720/190+0+0|*RIGHT 2560/677x1080/286+1280+0|96|1280 0 2560 1080|394 251"
    "*LEFT 1280/339x720/190+0+0|RIGHT 2560/677x1080/286+1280+0|96|0 0 1280 720|394 251"
    "LEFT 1920/508x1080/286+0+0|*RIGHT 1920/508x1080/286+1920+0|144|1920 0 1920 1080|591 377"
)
for case in "${cases[@]}"; do
    IFS='|' read -r left right dpi area size <<<"$case"
    xrandr --delmonitor LEFT >/dev/null 2>&1 || true
    xrandr --delmonitor RIGHT >/dev/null 2>&1 || true
    xrandr --setmonitor "${left% *}" "${left#* }" screen || fail "xrandr could not make $left"
    xrandr --setmonitor "${right% *}" "${right#* }" none || fail "xrandr could not make $right"
    echo "Xft.dpi: $dpi" | xrdb -override
    read -r ax ay aw ah <<<"$area"
    read -r w h <<<"$size"
    start_cindrel /c
    wait_for 200 shown "Cindrel Setup" || fail "no settings dialog with $left, $right: $(cat "$work/cindrel.log")"
    read -r x y gw gh <<<"$(geometry "Cindrel Setup")"
    [[ "$gw $gh" == "$w $h" ]] || fail "$left, $right at $dpi DPI: the dialog measures ${gw}x$gh, not ${w}x$h"
    { near "$x" $((ax + (aw - w) / 2)) && near "$y" $((ay + (ah - h) / 2)); } ||
        fail "$left, $right at $dpi DPI: the dialog is at $x,$y, not centred on $area"
    (( x >= ax && x + gw <= ax + aw && y >= ay && y + gh <= ay + ah )) ||
        fail "$left, $right: the dialog at $x,$y leaves the primary monitor"
    end "$cindrel_pid"
    pass "$left, $right at $dpi DPI: ${gw}x$gh at $x,$y, centred on the primary"
done
