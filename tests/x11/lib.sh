# shellcheck shell=bash
# shellcheck source-path=SCRIPTDIR
# Shared by the X11 end-to-end tests. Each test gets an Xvfb of its own (its
# number chosen by the server), a known picture on the root window, its own
# settings folder, and everything it started killed by pid when it ends.
# Usage in a test: source lib.sh "$@"   (arguments: the cindrel program, x11_probe)
set -euo pipefail

CINDREL=${1:?usage: test.sh path/to/cindrel path/to/x11_probe}
PROBE=${2:?usage: test.sh path/to/cindrel path/to/x11_probe}
WIDTH=1024 HEIGHT=768

work=$(mktemp -d "${TMPDIR:-/tmp}/cindrel-x11.XXXXXX")
source "$(dirname "${BASH_SOURCE[0]}")/../shell/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../shell/users.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../shell/daemon.sh"

cleanup() {
    end_started
    [[ -n $test_user ]] && remove_user
    [[ -n $xvfb_pid ]] && end "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
# Ended by a signal (Ctrl-C, a plain kill), the test still cleans up. ctest's
# timeout kills with SIGKILL, which no trap sees: users.sh copes with that.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() { echo "FAIL: $*" >&2; exit 1; }

# Environment of the program under test: the X server below, nothing inherited.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XAUTHORITY
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# A deterministic picture on the root window: a gradient with a white block,
# so a smear or an ash dot shows anywhere; kept in $work/picture.rgb.
# set_picture [CONVERT-OPTION...]: more operations on that picture.
set_picture() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 gradient:'#2060c0-#e0a040' \
        -fill white -draw 'rectangle 100,100 300,200' "$@" "$work/picture.png"
    # display exits 1 after setting a root background; the shot below is the check.
    display -window root "$work/picture.png" || true
    convert "$work/picture.png" -depth 8 "rgb:$work/picture.rgb"
    shot "$work/before.rgb"
    cmp -s "$work/picture.rgb" "$work/before.rgb" || fail "the root window does not show the picture"
}

# settings KEY=VALUE...: the saver's stored settings.
settings() {
    mkdir -p "$XDG_CONFIG_HOME/cindrel"
    { echo "[Startup]"; printf '%s\n' "$@"; } >"$XDG_CONFIG_HOME/cindrel/vbCheck.ini"
}

timeout_now() { xset q | awk '/timeout:/ { print $2 }'; }

# held_off: the server's screen saver would not start after idle now (someone
# holds it off); takes two seconds.
held_off() { [[ $("$PROBE" blanks 2 || true) == "held off" ]]; }

screen_changed() { changed_since "$work/before.rgb"; }

# Windows by exact title: how many are shown, whether one is, whether it has
# the keyboard focus (keys go there), and all of that within a bounded wait.
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
has_focus() {
    local focus titled
    focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
    titled=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) || return 1
    grep -qx "$focus" <<<"$titled"
}
# geometry TITLE: "x y width height" of the window, in pixels.
geometry() {
    # shellcheck disable=SC2034  # all that --shell prints is set, the window and screen too
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool search --onlyvisible --name "^$1\$" getwindowgeometry --shell | head -5)"
    echo "$X $Y $WIDTH $HEIGHT"
}
expect_window() {
    wait_for 200 shown "$1" || fail "no window titled '$1': $(cat "$work/cindrel.log")"
    wait_for 200 has_focus "$1" || fail "'$1' never got the keyboard focus (focus $(xdotool getwindowfocus), titled $(xdotool search --onlyvisible --name "^$1\$" | tr "\n" " "))"
}

# start_cindrel ARGS...: starts the program; its pid in $cindrel_pid.
start_cindrel() {
    "$CINDREL" "$@" >"$work/cindrel.log" 2>&1 &
    cindrel_pid=$!
    started+=("$cindrel_pid")
}

# start_saver: starts "cindrel /s" and waits until the ball has been drawn (so
# the window is up and the first mouse move has anchored).
start_saver() {
    rm -f "$work/announced"
    CINDREL_TEST_ANNOUNCE=$work/announced start_cindrel /s
    wait_for 200 stepped_or_ended "$work/announced" "$cindrel_pid" || true
    announced "$work/announced" "first step" ||
        fail "the saver presented no first step ($(tr '\n' ' ' <"$work/announced" 2>/dev/null)): $(cat "$work/cindrel.log")"
    wait_for 100 screen_changed || fail "no ball on the screen: $(cat "$work/cindrel.log")"
}

# drawn_twice: the saver has drawn two more frames since now. Before each step
# it runs the input that is waiting, so input sent before now has been handled.
drawn_twice() {
    local i
    for i in 1 2; do
        shot "$work/drawn.rgb"
        wait_for 100 changed_since "$work/drawn.rgb" || return 1
    done
}

# wait_exit SECONDS: waits that long at most for the program to end (wait_pid).
wait_exit() { wait_pid "$1" "$cindrel_pid"; }

# expect_restored FOUND_TIMEOUT: the desktop as before, byte for byte, the
# screen-saver timeout as found and nothing holding the screen saver off,
# keyboard and pointer free, the cursor shown.
expect_restored() {
    shot "$work/after.rgb"
    cmp -s "$work/before.rgb" "$work/after.rgb" ||
        fail "the root window differs from before in $(differing "$work/before.rgb" "$work/after.rgb") pixels"
    [[ $(timeout_now) == "$1" ]] || fail "screen-saver timeout $(timeout_now), expected $1"
    ! held_off || fail "the server's screen saver is still held off"
    [[ $("$PROBE" grab || true) == "keyboard free, pointer free" ]] || fail "after the run: $("$PROBE" grab)"
    [[ $("$PROBE" cursor || true) == "cursor visible" ]] || fail "after the run: $("$PROBE" cursor)"
}

# reduce_565 IN OUT: the picture IN (a file, or rgb:FILE of the screen's
# size) as a 16-bit TrueColor screen (RGB565)
# shows it: each colour cut to 5, 6, 5 bits, then widened back to 8 by
# repeating its top bits, as the saver reads such a screen. A screenshot of
# that screen comes back unchanged, whatever widening the tool used.
reduce_565() {
    local v r g
    if [[ ! -f $work/565.ppm ]]; then
        {
            echo "P3 256 1 255"
            for ((v = 0; v < 256; v++)); do
                r=$((v >> 3)) g=$((v >> 2))
                echo "$(((r << 3) | (r >> 2))) $(((g << 2) | (g >> 4))) $(((r << 3) | (r >> 2)))"
            done
        } >"$work/565.ppm"
    fi
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "$1" "$work/565.ppm" -interpolate Integer -clut -depth 8 "$2"
}

# start_host X Y WIDTH HEIGHT [screenshot|monitor|huge] [argb]: hack_host (in
# $HOST) with those arguments, its window's id in $window; the host takes
# commands on descriptor 7 and ends when it is closed (end_host).
start_host() {
    rm -f "$work/host.in" "$work/host.out"
    mkfifo "$work/host.in"
    # shellcheck disable=SC2153  # set by the test that sources this
    "$HOST" "$@" <"$work/host.in" >"$work/host.out" 2>&1 &
    started+=($!)
    exec 7>"$work/host.in"
    wait_for 100 grep -q '^0x' "$work/host.out" || fail "no host window: $(cat "$work/host.out")"
    # shellcheck disable=SC2034  # the window and the host's place, for the tests
    window=$(head -n1 "$work/host.out") host=("$@")
}
end_host() { exec 7>&-; }
