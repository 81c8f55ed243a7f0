# Shared by the X11 end-to-end tests. Each test gets an Xvfb of its own (its
# number chosen by the server), a known picture on the root window, its own
# settings folder, and everything it started killed by pid when it ends.
# Usage in a test: source lib.sh "$@"   (arguments: the cindrel program, x11_probe)
set -euo pipefail

CINDREL=${1:?usage: test.sh path/to/cindrel path/to/x11_probe}
PROBE=${2:?usage: test.sh path/to/cindrel path/to/x11_probe}
WIDTH=1024 HEIGHT=768

work=$(mktemp -d "${TMPDIR:-/tmp}/cindrel-x11.XXXXXX")
started=()   # pids to end when the test ends

# Running and not a zombie waiting to be reaped.
running() { [[ -r /proc/$1/stat ]] && [[ $(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) != Z ]]; }

cleanup() {
    local pid i
    for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do
        for ((i = 0; i < 50; i++)); do running "$pid" || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# wait_for TRIES COMMAND...: runs COMMAND every 50 ms until it succeeds.
wait_for() {
    local tries=$1 i
    shift
    for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.05; done
    return 1
}

# Environment of the program under test: the X server below, nothing inherited.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XAUTHORITY
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# -noreset: without it the server resets (and blanks its root) whenever its last client leaves.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${WIDTH}x${HEIGHT}x24" -nolisten tcp -noreset \
        3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    started+=($!)
    wait_for 200 grep -q '^[0-9][0-9]*$' "$work/displayfd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(cat "$work/displayfd")
}

# shot FILE: the whole screen as raw 8-bit RGB.
shot() { import -window root -depth 8 "rgb:$1"; }

# differing A B: how many pixels differ between two shots.
differing() {
    compare -metric AE -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" "rgb:$2" null: 2>&1 || true
}

# A deterministic picture on the root window: a gradient with a white block,
# so a smear or an ash dot shows anywhere; kept in $work/picture.rgb.
set_picture() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 gradient:'#2060c0-#e0a040' \
        -fill white -draw 'rectangle 100,100 300,200' "$work/picture.png"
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

# changed_since SHOT: the screen now differs from that shot.
changed_since() { shot "$work/now.rgb" && ! cmp -s "$work/now.rgb" "$1"; }
screen_changed() { changed_since "$work/before.rgb"; }

# start_cindrel ARGS...: starts the program; its pid in $cindrel_pid.
start_cindrel() {
    "$CINDREL" "$@" >"$work/cindrel.log" 2>&1 &
    cindrel_pid=$!
    started+=("$cindrel_pid")
}

# start_saver: starts "cindrel /s" and waits until the ball has been drawn (so
# the window is up and the first mouse move has anchored).
start_saver() {
    start_cindrel /s
    wait_for 200 screen_changed || fail "no ball on the screen: $(cat "$work/cindrel.log")"
}

# wait_exit SECONDS: waits that long at most for the program to end; sets
# $status to its exit status, or to "running". (Not for $(...): a subshell
# cannot wait for the test's children.)
wait_exit() {
    local i
    status=running
    for ((i = 0; i < $1 * 20; i++)); do
        if ! running "$cindrel_pid"; then
            status=0
            wait "$cindrel_pid" || status=$?
            return 0
        fi
        sleep 0.05
    done
}

# expect_restored FOUND_TIMEOUT: the desktop as before, byte for byte, the
# screen-saver timeout as found, keyboard and pointer free, the cursor shown.
expect_restored() {
    shot "$work/after.rgb"
    cmp -s "$work/before.rgb" "$work/after.rgb" ||
        fail "the root window differs from before in $(differing "$work/before.rgb" "$work/after.rgb") pixels"
    [[ $(timeout_now) == "$1" ]] || fail "screen-saver timeout $(timeout_now), expected $1"
    [[ $("$PROBE" grab || true) == "keyboard free, pointer free" ]] || fail "after the run: $("$PROBE" grab)"
    [[ $("$PROBE" cursor || true) == "cursor visible" ]] || fail "after the run: $("$PROBE" cursor)"
}
