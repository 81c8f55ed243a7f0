# shellcheck shell=bash
# shellcheck source-path=SCRIPTDIR
# Shared by the Wayland end-to-end tests. Each test gets a headless sway of its
# own, run as a throwaway user (or the invoking user, where that is not root:
# users.sh) with a private XDG_RUNTIME_DIR, a known picture
# as the desktop's background, its own settings folder, and everything it
# started ended by pid (the user's processes one by one) when it ends.
# Usage in a test: source lib.sh "$@"   (arguments: the cindrel program, the pointer helper)
set -euo pipefail

CINDREL=${1:?usage: test.sh path/to/cindrel path/to/pointer}
POINTER=${2:?usage: test.sh path/to/cindrel path/to/pointer}
WIDTH=${WIDTH:-640} HEIGHT=${HEIGHT:-480}

work=$(mktemp -d "${TMPDIR:-/tmp}/cindrel-wayland.XXXXXX")
source "$(dirname "${BASH_SOURCE[0]}")/../shell/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../shell/users.sh"

cleanup() {
    exec 7>&- 2>/dev/null || true
    end_started
    [[ -n $test_user ]] && remove_user
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [[ -f $work/sway.log ]] && tail -5 "$work/sway.log" >&2
    exit 1
}

# The compositor's session, which as_user (users.sh) hands the throwaway user's
# programs once start_sway has found it; nothing else is inherited.
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK QT_QPA_PLATFORM XAUTHORITY
runtime=""  # the user's XDG_RUNTIME_DIR, made by make_user
sway_pid=""  # the runuser (or env) that runs the compositor (it ends when the compositor does)

# The desktop picture: a gradient with a white block, so a smear or an ash dot
# shows anywhere; kept in $work/picture.png (what the screen shows).
make_picture() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 gradient:'#2060c0-#e0a040' \
        -fill white -draw 'rectangle 100,100 300,200' "$work/picture.png"
    chmod 644 "$work/picture.png"
}

# start_sway [CONFIG-LINE...]: the compositor, its one output showing the
# picture; more lines for its configuration (`xwayland enable` to have Xwayland).
# Once one has gone, the next starts for the same user, in the same runtime folder.
start_sway() {
    if [[ -z $test_user ]]; then
        make_user
        # The user runs copies: the build may lie where it cannot reach (a
        # clone in a home folder).
        install_program
        CINDREL=$user_cindrel
        put_as_user "$test_home/bin/pointer" 755 <"$POINTER" || fail "could not copy the pointer helper for $test_user"
        POINTER=$test_home/bin/pointer
        runtime=$test_home/runtime
        make_picture
    fi
    # The IPC socket of one that was killed would be taken for the new one's.
    # shellcheck disable=SC2016  # expanded by the user's shell
    as_user sh -c 'rm -f "$XDG_RUNTIME_DIR"/sway-ipc.*.sock'
    {
        printf '%s\n' "$@"
        printf '%s\n' "$@" | grep '^xwayland' >/dev/null || echo "xwayland disable"
        echo "output HEADLESS-1 resolution ${WIDTH}x${HEIGHT} position 0 0 bg $work/picture.png fill"
    } >"$work/sway.config"
    chmod 644 "$work/sway.config"
    local runner
    user_runner runner
    "${runner[@]}" env -i HOME="$test_home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" "$owner_mark" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    started+=("$sway_pid")
    wait_for 200 compgen -G "$runtime/sway-ipc.*.sock" >/dev/null || fail "sway did not start"
    # shellcheck disable=SC2034  # for as_user (users.sh)
    SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock" | head -1)
    local socket
    socket=$(compgen -G "$runtime/wayland-*" | grep -v '\.lock$' | head -1)
    # shellcheck disable=SC2034  # for as_user (users.sh)
    WAYLAND_DISPLAY=${socket##*/}
    wait_for 200 shows_picture || fail "the output does not show the picture"
    shot "$work/before.rgb"
}

# shot FILE [OUTPUT]: the layout (or one output) as raw 8-bit RGB.
shot() {
    if [[ -n ${2:-} ]]; then
        as_user grim -o "$2" -t ppm - | convert ppm:- -depth 8 "rgb:$1"
    else
        as_user grim -t ppm - | convert ppm:- -depth 8 "rgb:$1"
    fi
}
shows_picture() {
    shot "$work/now.rgb" && convert "$work/picture.png" -depth 8 "rgb:$work/picture.rgb" &&
        cmp -s "$work/now.rgb" "$work/picture.rgb"
}
screen_changed() { changed_since "$work/before.rgb"; }
screen_restored() { shot "$work/now.rgb" && cmp -s "$work/now.rgb" "$work/before.rgb"; }

# settings KEY=VALUE...: the saver's stored settings.
settings() {
    { echo "[Startup]"; printf '%s\n' "$@"; } | put_as_user "$test_home/.config/cindrel/vbCheck.ini" 644
}

# start_cindrel [NAME=VALUE...] ARGS...: the program as the user; runuser's pid
# in $cindrel_pid (runuser hands on the program's status and signals).
start_cindrel() {
    local vars=()
    while [[ ${1:-} == *=* ]]; do vars+=("$1"); shift; done
    as_user "${vars[@]}" "$CINDREL" "$@" >"$work/cindrel.log" 2>&1 &
    cindrel_pid=$!
    started+=("$cindrel_pid")
}
start_saver() {
    rm -f "$test_home/announced"
    start_cindrel CINDREL_TEST_ANNOUNCE="$test_home/announced" "$@" /s
    # A minute at most, for a start on a loaded machine (the portal path starts
    # a bus, PipeWire and two portals first); a saver that ends fails at once.
    wait_for 1200 stepped_or_ended "$test_home/announced" "$cindrel_pid" || true
    announced "$test_home/announced" "first step" ||
        fail "the saver presented no first step ($(tr '\n' ' ' <"$test_home/announced" 2>/dev/null)): $(cat "$work/cindrel.log")"
    wait_for 100 screen_changed || fail "no ball on the screen: $(cat "$work/cindrel.log")"
}
wait_exit() { wait_pid "$1" "$cindrel_pid"; }
expect_ended() {
    wait_exit 10
    [[ $status == 0 ]] || fail "$1: status $status: $(cat "$work/cindrel.log")"
    wait_for 100 screen_restored ||
        fail "$1: the output differs from before in $(differing "$work/before.rgb" "$work/now.rgb") pixels"
}

# maps_of NAME: the libraries the user's running NAME has mapped (/proc/PID/maps).
maps_of() {
    local pid
    pid=$(live "$1" | head -1)
    [[ -n $pid ]] && as_root cat "/proc/$pid/maps"
}

# key: a key typed through the compositor's virtual keyboard. The seat has no
# keyboard until wtype makes one, and the saver can take the key only once its
# keyboard object exists: wtype waits a moment before typing.
key() { as_user wtype -s 300 a; }

# start_pointer: a virtual pointer (the pointer helper), fed through fd 7.
start_pointer() {
    mkfifo "$work/pointer.in"
    as_user "$POINTER" <"$work/pointer.in" >"$work/pointer.out" 2>&1 &
    started+=($!)
    exec 7>"$work/pointer.in"
    wait_for 100 grep -q '^ready$' "$work/pointer.out" || fail "pointer: $(cat "$work/pointer.out")"
}
# pointer COMMAND: one command, answered once the compositor has handled it.
answers() { grep -c '^ok$' "$work/pointer.out" || true; }
more_answers_than() { (($(answers) > $1)); }
pointer() {
    local before
    before=$(answers)
    echo "$*" >&7
    wait_for 100 more_answers_than "$before" || fail "pointer $*: no answer: $(cat "$work/pointer.out")"
}
