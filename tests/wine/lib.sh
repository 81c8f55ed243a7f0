# shellcheck shell=bash
# Shared by the Wine tests of the Windows build. Each test gets an Xvfb of its
# own (its number chosen by the server) and a Wine session of its own in the
# tests' prefix (one wineserver, ended with the test); everything it started is
# ended by its pid, with bounded waits.
# Usage in a test: source lib.sh "$@"
#   (arguments: CINDREL.SCR, the Wine prefix, a folder for screenshots of failures)
set -euo pipefail

SCR=${1:?usage: test.sh path/to/CINDREL.SCR path/to/wineprefix path/to/failure-shots}
PREFIX=$(realpath -m "${2:?usage: test.sh path/to/CINDREL.SCR path/to/wineprefix path/to/failure-shots}")
SHOTS=${3:?usage: test.sh path/to/CINDREL.SCR path/to/wineprefix path/to/failure-shots}
TOOLS=$(dirname "$SCR")/tests
PROBE=$TOOLS/screensave_active.exe
TEST=$(basename "$0" .sh)
WIDTH=1024 HEIGHT=768

work=$(mktemp -d "${TMPDIR:-/tmp}/cindrel-wine.XXXXXX")
source "$(dirname "${BASH_SOURCE[0]}")/../shell/common.sh"
wineserver_pid=""

cleanup() {
    end_started
    # What Wine started for the session (its services, the desktop process)
    # goes with the wineserver.
    if [[ -n $wineserver_pid ]]; then
        timeout 20 wineserver -k 2>/dev/null || true
        end "$wineserver_pid"
    fi
    [[ -n $xvfb_pid ]] && end "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -n ${DISPLAY:-} ]] && [[ -n $xvfb_pid ]]; then
        mkdir -p "$SHOTS" && import -window root "$SHOTS/$TEST.png" 2>/dev/null &&
            echo "the screen at the failure: $SHOTS/$TEST.png" >&2
    fi
    exit 1
}

[[ -f $SCR ]] || fail "$SCR is missing: build it with cmake --preset windows-test && cmake --build --preset windows-test"
[[ -f $PROBE ]] || fail "$PROBE is missing: it is built with $SCR"

export WINEPREFIX=$PREFIX WINEDEBUG=-all
# No installer for Wine's .NET and HTML engines pops up.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEARCH WAYLAND_DISPLAY XAUTHORITY

# start_session: an X server and a wineserver that outlives every Windows
# process of the test, so that they all see one system state.
start_session() {
    [[ -f $PREFIX/system.reg ]] || fail "no Wine prefix at $PREFIX (the wine.prefix test makes it)"
    # shellcheck disable=SC2119  # its arguments are extra Xvfb options: none here
    start_xvfb
    wineserver -f -p >"$work/wineserver.log" 2>&1 &
    wineserver_pid=$!
}

# restart_wine: the session's wineserver ended and started afresh, so that Wine
# reads the monitors and the registry settings of its X driver anew.
restart_wine() {
    timeout 20 wineserver -k 2>/dev/null || true
    end "$wineserver_pid"
    wineserver -f -p >"$work/wineserver.log" 2>&1 &
    wineserver_pid=$!
}

# win PROGRAM ARGS...: runs a Windows program to its end (60 s at most).
win() { timeout -k 5 60 wine "$@"; }

# start_scr ARGS...: starts CINDREL.SCR; its pid in $scr_pid.
start_scr() {
    wine "$SCR" "$@" >"$work/scr.log" 2>&1 &
    scr_pid=$!
    started+=("$scr_pid")
}

# wait_exit SECONDS: waits that long at most for CINDREL.SCR to end (wait_pid).
wait_exit() { wait_pid "$1" "$scr_pid"; }

# expect_exit WHAT: CINDREL.SCR ends with status 0 within 20 s.
expect_exit() {
    wait_exit 20
    [[ $status == 0 ]] || fail "$1: CINDREL.SCR status $status $(cat "$work/scr.log")"
}

# active: screen-saver activation as the probe reads it in this session, 1 or 0.
active() { win "$PROBE" "$@" | tr -d '\r'; }
# set_active 0|1: switches it, as the saver does.
set_active() { [[ $(active "$1") == "$1" ]] || fail "the probe could not switch activation to $1"; }
expect_active() { [[ $(active) == "$1" ]] || fail "$2: activation $(active), expected $1"; }

# same_as FILE: the screen now ($work/now.rgb) is the RGB picture in FILE.
same_as() { shot "$work/now.rgb" && cmp -s "$work/now.rgb" "$1"; }

# windows TITLE: how many windows with that title are shown.
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
shown() { (($(windows "$1") >= ${2:-1})); }
gone() { (($(windows "$1") == 0)); }
# focused_on TITLE: the X keyboard focus is on a window with that title.
focused_on() {
    local focus
    focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -x "$focus" >/dev/null
}
# wait_window TITLE [COUNT]: waits (20 s at most) until that many are shown and
# one of them has the keyboard focus, so that keys typed next reach it.
wait_window() {
    wait_for 400 shown "$@" || fail "no window \"$1\" shown"
    wait_for 200 focused_on "$1" || fail "the window \"$1\" does not have the keyboard focus"
}

# setting APPLICATION KEY: the stored text, or "missing".
setting() {
    local out
    out=$(win reg query "HKCU\\Software\\$1\\Startup" /v "$2" 2>/dev/null | tr -d '\r') || { echo missing; return; }
    sed -n "s/^ *$2 *REG_SZ *//p" <<<"$out"
}
# store_setting KEY TEXT: a value of the saver's settings stored as text, as OK stores it.
store_setting() {
    win reg add 'HKCU\Software\vbCheck\Startup' /v "$1" /t REG_SZ /d "$2" /f >/dev/null || fail "could not store $1"
}
clear_settings() {
    win reg delete 'HKCU\Software\vbCheck' /f >/dev/null 2>&1 || true
    win reg delete 'HKCU\Software\Cindrel' /f >/dev/null 2>&1 || true
}
