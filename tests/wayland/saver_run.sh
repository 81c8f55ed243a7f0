#!/usr/bin/env bash
# A run on headless sway: the output shows the picture with the ball on it and
# no cursor; a key ends it with status 0, so do a click, a pointer move of six
# pixels (but not one of five) and SIGTERM, SIGINT and SIGHUP; afterwards the
# output is as before. A second saver started during a run ends at once; with
# no compositor there is one line.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
start_pointer
pointer at 200 300 "$WIDTH" "$HEIGHT"
settings ColorA=1 ColorB=0 ColorE=9

# The pointer's cursor: this compositor draws it into the output, and so into
# every capture, the saver's snapshot too. Around the pointer the desktop shows
# it; once the pointer has moved a little under the saver, the same spot shows
# the snapshot's still cursor and no live one (the ball may pass there, so a
# few tries).
around_pointer() { convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" -crop 48x48+190+290 +repage "rgb:$2"; }
same_around_pointer() {
    shot "$work/now.rgb" && around_pointer "$work/now.rgb" "$work/now-pointer.rgb" &&
        cmp -s "$work/now-pointer.rgb" "$1"
}
around_pointer "$work/picture.rgb" "$work/picture-pointer.rgb"
has_cursor() { ! same_around_pointer "$work/picture-pointer.rgb"; }
wait_for 100 has_cursor || fail "no cursor shows on the desktop"
shot "$work/before.rgb"

start_saver
# The picture, with the ball and its track: a little of the output differs,
# never much. (The announced first step may reach the output a frame later.)
ball_drawn() { shot "$work/now.rgb" && (($(differing "$work/before.rgb" "$work/now.rgb") > 50)); }
wait_for 200 ball_drawn || true
changed=$(differing "$work/before.rgb" "$work/now.rgb")
((changed > 50 && changed < WIDTH * HEIGHT / 20)) || fail "the saver's picture differs from the desktop in $changed pixels"
around_pointer "$work/before.rgb" "$work/before-pointer.rgb"
pointer move 3 0
wait_for 100 same_around_pointer "$work/before-pointer.rgb" || fail "a cursor shows over the saver"
# Back where it was, so that the desktop is compared with the cursor where it was.
pointer move -3 0
pass "the output shows the picture and the ball ($changed pixels differ), no cursor"
# The layer-shell path asks no session bus and reads no screen cast.
maps=$(maps_of cindrel) || fail "no saver process to look at"
[[ $maps != *libsystemd* && $maps != *libpipewire* ]] ||
    fail "the layer-shell run maps: $(grep -o '/[^ ]*lib\(systemd\|pipewire\)[^ ]*' <<<"$maps" | sort -u)"
pass "the layer-shell run maps neither libsystemd nor libpipewire"

first=$cindrel_pid
start_cindrel /s
wait_exit 10
[[ $status == 0 ]] || fail "a second saver: status $status: $(cat "$work/cindrel.log")"
running "$first" || fail "the second saver ended the first"
pass "a second saver during a run ends at once, status 0"
cindrel_pid=$first

key
expect_ended "a key"
pass "a key ends it, status 0; the output is as before"

start_saver
pointer click
expect_ended "a click"
pass "a click ends it, status 0; the output is as before"

# The move is measured from where the pointer was when the surface appeared.
start_saver
pointer move 5 0
pointer move -5 5
# Bounded, as a wait for something that must not happen has to be: half a second is thirty steps.
sleep 0.5
running "$cindrel_pid" || fail "a move of five pixels ended the run: $(cat "$work/cindrel.log")"
pointer move 6 -5
wait_exit 10
[[ $status == 0 ]] || fail "a move of six pixels: status $status: $(cat "$work/cindrel.log")"
pointer move -6 0
wait_for 100 screen_restored || fail "after a move of six pixels, the output differs from before"
pass "a move of five pixels does not end it, one of six does"

for signal in TERM INT HUP; do
    start_saver
    kill -s "$signal" "$(user_pids -x cindrel)"
    expect_ended "SIG$signal"
    pass "SIG$signal ends a run with status 0; the output is as before"
done

# The compositor gone: one line, status 1, nothing shown.
status=0
as_user WAYLAND_DISPLAY=wayland-none "$CINDREL" /s >"$work/out" 2>"$work/err" || status=$?
((status == 1)) || fail "without a compositor: status $status"
[[ $(wc -l <"$work/err") == 1 && ! -s $work/out ]] || fail "without a compositor: $(cat "$work/out" "$work/err")"
grep -q 'WAYLAND_DISPLAY="wayland-none"' "$work/err" || fail "without a compositor: says $(cat "$work/err")"
screen_restored || fail "without a compositor, the output changed"
pass "without a compositor: '$(cat "$work/err")', status 1"
