#!/usr/bin/env bash
# /c on two monitors and at 144 DPI: Wine reads the X server's heads (RandR
# monitors, seen through Xinerama with UseXRandR=N), so Windows sees two
# monitors and a virtual screen with a negative origin when the primary is the
# right one. The settings dialog's top-left stands where centring its inner
# area on the primary monitor's work area puts it, in that monitor's
# coordinates, and the dialog stays on it. With LogPixels 144 it measures
# 591 x 377 inside, each control where its table says. The registry values
# are put back as found.
source "$(dirname "$0")/lib.sh" "$@"
LAYOUT=${4:?usage: dialog_monitors.sh CINDREL.SCR prefix shots form_layout}
FORM_PROBE=$TOOLS/form_probe.exe
WIDTH=3840 HEIGHT=1080
start_session

x11_key='HKCU\Software\Wine\X11 Driver' desktop_key='HKCU\Control Panel\Desktop'
# value KEY NAME: "TYPE DATA" as stored, or nothing.
value() {
    { win reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' |
        sed -n "s/^ *$2 *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2/p"
}
put_back() { # KEY NAME "TYPE DATA"
    if [[ -n $3 ]]; then
        win reg add "$1" /v "$2" /t "${3%% *}" /d "${3#* }" /f >/dev/null 2>&1 || true
    else
        win reg delete "$1" /v "$2" /f >/dev/null 2>&1 || true
    fi
}
found_xrandr=$(value "$x11_key" UseXRandR)
found_dpi=$(value "$desktop_key" LogPixels)
restore() {
    if [[ -n $wineserver_pid ]] && running "$wineserver_pid"; then
        put_back "$x11_key" UseXRandR "$found_xrandr"
        put_back "$desktop_key" LogPixels "$found_dpi"
    fi
}
trap 'restore; cleanup' EXIT
win reg add "$x11_key" /v UseXRandR /t REG_SZ /d N /f >/dev/null || fail "could not set UseXRandR"

monitors() { # LEFT RIGHT, as xrandr writes them, * marking the primary
    xrandr --delmonitor LEFT >/dev/null 2>&1 || true
    xrandr --delmonitor RIGHT >/dev/null 2>&1 || true
    xrandr --setmonitor "${1% *}" "${1#* }" screen >/dev/null || fail "xrandr could not make $1"
    xrandr --setmonitor "${2% *}" "${2#* }" none >/dev/null || fail "xrandr could not make $2"
}
near() { (( $1 - $2 <= 1 && $2 - $1 <= 1 )); }

# LEFT|RIGHT|LogPixels|virtual screen|primary work area (x y w h, Windows' coordinates)
cases=(
    "LEFT 1920/508x1080/286+0+0|*RIGHT 1920/508x1080/286+1920+0|96|-1920 0 3840 1080|0 0 1920 1080"
    "*LEFT 1280/339x720/190+0+0|RIGHT 2560/677x1080/286+1280+0|96|0 0 3840 1080|0 0 1280 720"
    "LEFT 1280/339x720/190+0+0|*RIGHT 2560/677x1080/286+1280+0|144|-1280 0 3840 1080|0 0 2560 1080"
)
for case in "${cases[@]}"; do
    IFS='|' read -r left right dpi virtual primary <<<"$case"
    # The registry first, while the monitors are still as the running Wine saw
    # them; the restart below makes it read both.
    win reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>"$work/reg.log" ||
        fail "could not set LogPixels: $(tail -n 3 "$work/reg.log")"
    monitors "$left" "$right"
    restart_wine
    start_scr /c
    wait_window "Cindrel Setup"
    win "$FORM_PROBE" place "Cindrel Setup" | tr -d '\r' >"$work/place.txt"
    [[ $(sed -n 's/^monitors //p' "$work/place.txt") == 2 ]] || fail "$left, $right: $(cat "$work/place.txt")"
    [[ $(sed -n 's/^virtual //p' "$work/place.txt") == "$virtual" ]] ||
        fail "$left, $right: the virtual screen is $(sed -n 's/^virtual //p' "$work/place.txt"), not $virtual"
    [[ $(sed -n 's/^primary //p' "$work/place.txt") == "$primary" ]] ||
        fail "$left, $right: the primary work area is $(sed -n 's/^primary //p' "$work/place.txt"), not $primary"
    win "$FORM_PROBE" layout "Cindrel Setup" | tr -d '\r' >"$work/shown.txt"
    "$LAYOUT" frmCindrelSetup "$dpi" >"$work/expected.txt"
    diff "$work/expected.txt" "$work/shown.txt" >"$work/layout.diff" ||
        fail "$left, $right at $dpi DPI: the layout differs (expected, shown): $(cat "$work/layout.diff")"
    read -r _ cw ch < <(head -1 "$work/shown.txt")
    read -r px py pw ph <<<"$primary"
    read -r _ wx wy ww wh < <(grep '^window ' "$work/place.txt")
    { near "$wx" $((px + (pw - cw) / 2)) && near "$wy" $((py + (ph - ch) / 2)); } ||
        fail "$left, $right at $dpi DPI: the window is at $wx,$wy (inner ${cw}x$ch), not centred on $primary"
    (( wx >= px && wy >= py && wx + ww <= px + pw && wy + wh <= py + ph )) ||
        fail "$left, $right: the window $wx,$wy ${ww}x$wh leaves the primary monitor"
    xdotool key Escape
    expect_exit "Esc on $left, $right"
    pass "$left, $right at $dpi DPI: virtual screen $virtual, inner ${cw}x$ch, window at $wx,$wy on the primary"
done
