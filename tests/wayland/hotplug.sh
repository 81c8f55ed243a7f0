#!/usr/bin/env bash
# The outputs changed during a run end it as a key does: an output added
# (create_output), one resized, turned, scaled or moved, and one unplugged. Each time
# the program ends with status 0 and says nothing, the untouched output shows
# its desktop again, and the lock is given back: the next run starts and
# draws. (A run's end is timed for the log; the waits are bounded generously.)
# Sway 1.7 refuses to switch off a headless output ("Failed to commit
# output"), so the output unplugged is one of a nested sway's on the Wayland
# backend, whose window on the outer sway is closed.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
settings ColorA=1 ColorB=1 ColorE=9
shot "$work/before-1.rgb" HEADLESS-1
as_user swaymsg create_output >/dev/null

# The second output as every case starts from it: beside the first, alike.
second_output() {
    as_user swaymsg output HEADLESS-2 enable resolution "${WIDTH}x${HEIGHT}" position "$WIDTH" 0 scale 1 \
        transform normal bg "$work/picture.png" fill >/dev/null
}
output_shows_picture() { shot "$work/$1.rgb" "$1" && cmp -s "$work/$1.rgb" "$work/picture.rgb"; }
first_restored() { shot "$work/now-1.rgb" HEADLESS-1 && cmp -s "$work/now-1.rgb" "$work/before-1.rgb"; }

# what | the change, as swaymsg's arguments
cases=(
    "an output added|create_output"
    "an output resized|output HEADLESS-2 resolution 800x600"
    "an output turned|output HEADLESS-2 transform 90"
    "an output scaled|output HEADLESS-2 scale 2"
    "an output moved|output HEADLESS-2 position 0 480"
)
began="" ended=""
for case in "${cases[@]}"; do
    IFS='|' read -r what change <<<"$case"
    second_output
    wait_for 200 output_shows_picture HEADLESS-2 || fail "$what: HEADLESS-2 does not show the picture"
    shot "$work/before.rgb"
    # A saver that did not get the lock would end at once and draw nothing.
    start_saver
    clock_us began
    # shellcheck disable=SC2086  # the change is swaymsg's words
    as_user swaymsg $change >/dev/null || fail "$what: swaymsg $change failed"
    wait_exit 10
    clock_us ended
    [[ $status == 0 ]] || fail "$what: status $status: $(cat "$work/cindrel.log")"
    [[ ! -s $work/cindrel.log ]] || fail "$what: the program said: $(cat "$work/cindrel.log")"
    wait_for 100 first_restored || fail "$what: HEADLESS-1 differs from its desktop after the run"
    pass "$what ($change): the run ended $(((ended - began) / 1000)) ms after it, status 0, nothing said"
done

# The lock given back after the last one too: a run that a key ends.
second_output
start_saver
key
wait_exit 10
[[ $status == 0 ]] || fail "the run after the changes: status $status: $(cat "$work/cindrel.log")"
pass "a run after them starts, and a key ends it"

# A sway inside the first, its two outputs windows on it: one closed, its
# output gone (the registry's global_remove) during a run on the inner sway.
printf 'xwayland disable\noutput * bg %s fill\n' "$work/picture.png" >"$work/inner.config"
chmod 644 "$work/inner.config"
as_user WLR_BACKENDS=wayland WLR_WL_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/inner.config" >"$work/inner.log" 2>&1 &
started+=($!)
inner_up() { compgen -G "$runtime/sway-ipc.*.sock" | grep -vxF "$SWAYSOCK" >/dev/null; }
wait_for 200 inner_up || fail "the inner sway did not start: $(cat "$work/inner.log")"
inner_sock=$(compgen -G "$runtime/sway-ipc.*.sock" | grep -vxF "$SWAYSOCK")
inner_outputs() { as_user SWAYSOCK="$inner_sock" swaymsg -t get_outputs | grep -c '"name": "WL-' || true; }
has_outputs() { (($(inner_outputs) == $1)); }
wait_for 200 has_outputs 2 || fail "the inner sway has $(inner_outputs) outputs, not 2"
inner_display=$(compgen -G "$runtime/wayland-*" | grep -v '\.lock$' | grep -vxF "$runtime/$WAYLAND_DISPLAY" | head -1)
# Its outputs drawn at last, at the size the outer one's tiling gives their
# windows (they start at wlroots' 1280x720 and are resized once mapped): the
# outer output no longer changes, and the inner outputs' modes stay put.
inner_modes() { as_user SWAYSOCK="$inner_sock" swaymsg -t get_outputs | grep -A3 '"current_mode"' | tr -d ' \n'; }
settled() {
    local modes
    modes=$(inner_modes) && shot "$work/before.rgb" && nap 0.1 && ! changed_since "$work/before.rgb" &&
        [[ $(inner_modes) == "$modes" ]]
}
wait_for 200 settled || fail "the inner sway's outputs never settle"
start_saver WAYLAND_DISPLAY="${inner_display##*/}"
clock_us began
as_user swaymsg '[title="wlroots - WL-2"] kill' >/dev/null || fail "the inner sway's WL-2 window could not be closed"
wait_exit 10
clock_us ended
[[ $status == 0 ]] || fail "an output unplugged: status $status: $(cat "$work/cindrel.log")"
[[ ! -s $work/cindrel.log ]] || fail "an output unplugged: the program said: $(cat "$work/cindrel.log")"
has_outputs 1 || fail "the inner sway has $(inner_outputs) outputs after WL-2 was closed"
pass "an output unplugged: the run ended $(((ended - began) / 1000)) ms after it, status 0, nothing said"
