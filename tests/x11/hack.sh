#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Hack mode, with a window of the test's own in the daemon's place. The preview
# path draws only inside its window, the full-screen picture left on it scaled
# down, and what another window uncovers is drawn again; a window without a
# picture gets its own contents. Input does not end a hack; SIGTERM, SIGINT and
# SIGHUP end it with status 0 and leave the window as it was; it also ends when
# its window is destroyed. Its options decide, not the stored settings. A
# window without a screenshot gets the built-in picture, not black. Two
# monitors' windows get a hack each, each drawing its own picture. A plain
# --root draws the desktop on the root window. Grabs, the cursor and the
# server's screen-saver timeout stay the daemon's.
source "$(dirname "$0")/lib.sh" "$@"
HOST=${3:?usage: hack.sh cindrel x11_probe hack_host}

# No backing store, as on most desktops: what a window uncovers is the
# client's to repaint.
start_xvfb -bs
set_picture
xset s 600
settings ColorA=1 ColorB=0 ColorE=9
unset XSCREENSAVER_WINDOW
# The desktop is shown only where the user's xscreensaver settings allow it.
export HOME=$work/home
mkdir -p "$HOME"
printf 'grabDesktopImages: True\n' >"$HOME/.xscreensaver"

more_lines() { (($(wc -l <"$work/host.out") > $1)); }
host_info() {
    local lines
    lines=$(wc -l <"$work/host.out")
    echo info >&7
    wait_for 40 more_lines "$lines" || fail "the host does not answer"
    tail -n1 "$work/host.out"
}

# The host window's rectangle of a shot, and the rest of the shot with it blacked out.
inside() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" -crop "${host[2]}x${host[3]}+${host[0]}+${host[1]}" +repage \
        -depth 8 "rgb:$2"
}
outside() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" -fill black \
        -draw "rectangle ${host[0]},${host[1]} $((host[0] + host[2] - 1)),$((host[1] + host[3] - 1))" -depth 8 "rgb:$2"
}
# near A B: pixels of two window-sized images that differ by more than 6 %.
near() {
    compare -metric AE -fuzz 6% -size "${host[2]}x${host[3]}" -depth 8 "rgb:$1" "rgb:$2" null: 2>&1 || true
}
# drawn_since SHOT: the program has drawn on the screen since that shot.
drawn_since() { wait_for 200 changed_since "$1" || fail "nothing drawn: $(cat "$work/cindrel.log")"; }

expect_daemons_state() {
    [[ $(timeout_now) == 600 ]] || fail "screen-saver timeout $(timeout_now), expected 600"
    [[ $("$PROBE" grab || true) == "keyboard free, pointer free" ]] || fail "$1: $("$PROBE" grab)"
    [[ $("$PROBE" cursor || true) == "cursor visible" ]] || fail "$1: $("$PROBE" cursor)"
}

# The preview: a small window carrying a picture of the whole screen.
start_host 50 60 400 300 screenshot
shot "$work/host.rgb"
start_cindrel --window-id "$window"
drawn_since "$work/host.rgb"
shot "$work/one.rgb"
outside "$work/host.rgb" "$work/host-out.rgb"
outside "$work/one.rgb" "$work/one-out.rgb"
cmp -s "$work/host-out.rgb" "$work/one-out.rgb" || fail "drawn outside the window"
convert "$work/picture.png" -resize "${host[2]}x${host[3]}!" -depth 8 "rgb:$work/scaled.rgb"
convert "$work/picture.png" -crop "${host[2]}x${host[3]}+${host[0]}+${host[1]}" +repage -depth 8 "rgb:$work/unscaled.rgb"
inside "$work/one.rgb" "$work/one-in.rgb"
pixels=$((host[2] * host[3]))
off=$(near "$work/one-in.rgb" "$work/scaled.rgb")
((off < pixels / 50)) || fail "the window is not the picture scaled down: $off of $pixels pixels differ"
(($(near "$work/one-in.rgb" "$work/unscaled.rgb") > pixels / 5)) || fail "the picture in the window is not scaled"
pass "the preview draws only in its window, the picture scaled down ($off pixels off)"

# A window over part of it and gone again (as the unlock dialog comes and
# goes): the part it covered shows the picture again, not the black background.
convert -size 120x90 xc:'#ff00ff' "$work/cover.png"
display -geometry +120+130 "$work/cover.png" &
cover=$!
started+=("$cover")
covered() { shot "$work/now.rgb" && [[ $(convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/now.rgb" -format '%[hex:p{150,160}]' info:) == FF00FF* ]]; }
wait_for 100 covered || fail "the covering window did not show"
end "$cover"
uncovered() {
    shot "$work/now.rgb"
    inside "$work/now.rgb" "$work/now-in.rgb"
    (($(near "$work/now-in.rgb" "$work/scaled.rgb") < pixels / 50))
}
wait_for 100 uncovered || fail "the uncovered part is not the picture: $(near "$work/now-in.rgb" "$work/scaled.rgb") pixels off"
pass "a window shown over it and gone again leaves the picture whole"

# Input is the daemon's business.
xdotool mousemove 200 200 click 1 key a mousemove_relative 40 40
wait_for 100 changed_since "$work/one.rgb" || fail "the ball does not move"
running "$cindrel_pid" || fail "input ended the hack: $(cat "$work/cindrel.log")"
shot "$work/two.rgb"
outside "$work/two.rgb" "$work/two-out.rgb"
cmp -s "$work/host-out.rgb" "$work/two-out.rgb" || fail "drawn outside the window"
expect_daemons_state "during the hack"
pass "a click, a key and mouse moves do not end it; no grab, cursor shown, timeout 600"

# How it is started | the signal that ends it
cases=(
    "--window-id $window|TERM"
    "XSCREENSAVER_WINDOW=$window --root|INT"
    "XSCREENSAVER_WINDOW=$window|HUP"
)
for case in "${cases[@]}"; do
    IFS='|' read -r how signal <<<"$case"
    [[ $case == "${cases[0]}" ]] || {
        shot "$work/host.rgb"
        # shellcheck disable=SC2086
        if [[ $how == XSCREENSAVER_WINDOW=* ]]; then
            read -r assignment arguments <<<"$how"
            export "${assignment?}"
            start_cindrel $arguments
            unset XSCREENSAVER_WINDOW
        else
            start_cindrel $how
        fi
        drawn_since "$work/host.rgb"
        shot "$work/one.rgb"
        outside "$work/one.rgb" "$work/one-out.rgb"
        cmp -s "$work/host-out.rgb" "$work/one-out.rgb" || fail "$how: drawn outside the window"
    }
    kill -s "$signal" "$cindrel_pid"
    wait_exit 3
    [[ $status == 0 ]] || fail "$how: SIG$signal: status $status"
    [[ $(host_info) == "exists mapped" ]] || fail "$how: after SIG$signal the window is $(host_info)"
    # The daemon's window keeps the last frame: the daemon takes it down.
    changed_since "$work/host.rgb" || fail "$how: after SIG$signal the window was cleared"
    xprop -id "$window" _SCREENSAVER_SCREENSHOT | grep 'pixmap id' >/dev/null || fail "$how: the screenshot property is gone"
    expect_daemons_state "after SIG$signal"
    pass "$how: SIG$signal ends it with status 0, the window left mapped with its picture"
done

shot "$work/host.rgb"
start_cindrel --window-id "$window"
drawn_since "$work/host.rgb"
echo destroy >&7
wait_exit 3
[[ $status == 0 ]] || fail "after its window was destroyed: status $status: $(cat "$work/cindrel.log")"
exec 7>&-
pass "it ends with status 0 when its window is destroyed"

# Options decide, not the stored settings (CrazyBall only, speed 9 here): with
# --sensy --no-crazy --speed 1 the ball enters from an edge of the window and
# creeps a pixel a step, at most 60 steps a second.
start_host 50 60 400 300 screenshot
settings ColorA=0 ColorB=1 ColorE=9
shot "$work/host.rgb"
start_cindrel --window-id "$window" --sensy --no-crazy --speed 1
# changed_box SHOT: the box of what differs from the scaled picture in the window, as X0 Y0 X1 Y1.
changed_box() {
    inside "$1" "$work/box-in.rgb"
    convert -size "${host[2]}x${host[3]}" -depth 8 "rgb:$work/box-in.rgb" "rgb:$work/scaled.rgb" \
        -compose difference -composite -threshold 10% -format '%@' info: |
        awk -F'[x+]' '{ print $3, $4, $3 + $1 - 1, $4 + $2 - 1 }'
}
# At least a ball's worth: the picture alone differs nowhere. $t0: when the shot began.
t0=""
ball_shown() {
    clock_us t0
    shot "$work/one.rgb" && read -r x0 y0 x1 y1 < <(changed_box "$work/one.rgb") &&
        ((x1 - x0 >= 10 && y1 - y0 >= 10 && x1 - x0 < host[2] - 1))
}
drawn_since "$work/host.rgb"
wait_for 200 ball_shown || fail "no ball drawn with the options: $(cat "$work/cindrel.log")"
((x0 < 40 || y0 < 40 || x1 > host[2] - 40 || y1 > host[3] - 40)) ||
    fail "the first ball ($x0,$y0 to $x1,$y1) is not at an edge: not a straight pass"
# The track grows a pixel a step, 60 a second: by how much it grew from one
# shot to a later one, against the time from the start of the first shot to
# the end of the second (the most the shots can be apart).
first=("$x0" "$y0" "$x1" "$y1") t1=""
grown() {
    shot "$work/two.rgb"
    clock_us t1
    read -r x0 y0 x1 y1 < <(changed_box "$work/two.rgb")
    growth=$(((x1 - x0) - (first[2] - first[0])))
    (((y1 - y0) - (first[3] - first[1]) > growth)) && growth=$(((y1 - y0) - (first[3] - first[1])))
    ((growth >= 10))
}
wait_for 200 grown || fail "the ball did not move on from ${first[*]}: $(cat "$work/cindrel.log")"
elapsed_ms=$(((t1 - t0) / 1000))
# Half again for the step timer's slack, and the smear's pixel either side.
reach=$((elapsed_ms * 60 * 3 / 2 / 1000 + 2))
((growth <= reach)) || fail "the ball went $growth pixels in at most $elapsed_ms ms: not speed 1"
pass "options over the stored settings: a straight pass from an edge at speed 1 ($growth pixels in at most $elapsed_ms ms)"
kill -s TERM "$cindrel_pid"
wait_exit 3
exec 7>&-
settings ColorA=1 ColorB=0 ColorE=9

# The window resized larger and smaller while the hack runs: each time the
# host paints it magenta, and the hack draws every pixel of the new size again,
# the picture scaled to it, inside the new rectangle only.
start_host 50 60 400 300 screenshot
shot "$work/host.rgb"
start_cindrel --window-id "$window"
drawn_since "$work/host.rgb"
for size in "700 500" "200 150"; do
    read -r "host[2]" "host[3]" <<<"$size"
    echo "resize $size" >&7
    pixels=$((host[2] * host[3]))
    convert "$work/picture.png" -resize "${host[2]}x${host[3]}!" -depth 8 "rgb:$work/scaled.rgb"
    whole_size() {
        shot "$work/now.rgb"
        inside "$work/now.rgb" "$work/now-in.rgb"
        magenta=$(convert -size "${host[2]}x${host[3]}" -depth 8 "rgb:$work/now-in.rgb" -fill black +opaque '#FF00FF' \
            -fill white -opaque '#FF00FF' -format '%[fx:int(mean*w*h+0.5)]' info:)
        off=$(near "$work/now-in.rgb" "$work/scaled.rgb")
        ((magenta == 0 && off < pixels / 20))
    }
    wait_for 100 whole_size || fail "resized to $size: $magenta pixels not drawn, $off not the picture: $(cat "$work/cindrel.log")"
    outside "$work/now.rgb" "$work/now-out.rgb"
    outside "$work/before.rgb" "$work/before-out.rgb"
    cmp -s "$work/now-out.rgb" "$work/before-out.rgb" || fail "resized to $size: drawn outside the window"
    pass "resized to $size: every pixel drawn again, the picture scaled to it ($off pixels off)"
done
kill -s TERM "$cindrel_pid"
wait_exit 3
[[ $status == 0 ]] || fail "after the resizes, SIGTERM: status $status: $(cat "$work/cindrel.log")"
exec 7>&-

# A screenshot far larger than the window (200 x 150 here) is read thinned or
# in bands, never whole at once: the window shows its colour, the hack ends
# as ever and says nothing. The sizes: large both ways, and as wide, then as
# tall, as X allows (where the server refuses a pixmap that large, the host
# makes the largest it can, and the test says so).
convert -size 200x150 xc:'#30A050' -depth 8 "rgb:$work/green.rgb"
for size in 6000x4000 32767x300 300x32767; do
    start_host 600 400 200 150 huge "$size"
    wait_for 100 more_lines 1 || fail "$size: the host made no picture: $(cat "$work/host.out")"
    made=$(sed -n '2s/^picture //p' "$work/host.out")
    [[ $made == "${size/x/ x }" ]] || echo "note: the server refused a $size pixmap; the largest it gave: $made"
    shot "$work/host.rgb"
    start_cindrel --window-id "$window"
    drawn_since "$work/host.rgb"
    pixels=$((host[2] * host[3]))
    green() {
        shot "$work/now.rgb"
        inside "$work/now.rgb" "$work/now-in.rgb"
        off=$(near "$work/now-in.rgb" "$work/green.rgb")
        ((off < pixels / 10))
    }
    wait_for 100 green || fail "a $made screenshot: $off of $pixels pixels are not its colour: $(cat "$work/cindrel.log")"
    kill -s TERM "$cindrel_pid"
    wait_exit 3
    [[ $status == 0 && ! -s $work/cindrel.log ]] ||
        fail "a $made screenshot, SIGTERM: status $status: $(cat "$work/cindrel.log")"
    exec 7>&-
    pass "a $made screenshot in a 200 x 150 window: its colour ($off pixels off, the ball's); SIGTERM ends it with status 0"
done

# Without a screenshot on it (MATE's window is such a one), the built-in
# picture: neither the window's black nor the desktop under it.
start_host 600 400 200 150
shot "$work/host.rgb"
start_cindrel --window-id "$window"
drawn_since "$work/host.rgb"
convert -size "${host[2]}x${host[3]}" xc:black -depth 8 "rgb:$work/black.rgb"
convert "$work/picture.png" -crop "${host[2]}x${host[3]}+${host[0]}+${host[1]}" +repage -depth 8 "rgb:$work/under.rgb"
pixels=$((host[2] * host[3]))
own_picture() {
    shot "$work/one.rgb"
    inside "$work/one.rgb" "$work/one-in.rgb"
    off=$(near "$work/one-in.rgb" "$work/black.rgb")
    desktop_off=$(near "$work/one-in.rgb" "$work/under.rgb")
    ((off > pixels * 9 / 10 && desktop_off > pixels / 2))
}
wait_for 100 own_picture || fail "the window is not a picture of its own: $off pixels not black, $desktop_off not the desktop"
kill -s TERM "$cindrel_pid"
wait_exit 3
[[ $status == 0 ]] || fail "SIGTERM: status $status"
exec 7>&-
pass "a window without a screenshot gets the built-in picture ($off pixels not black, $desktop_off not the desktop)"

# Two monitors: the daemon gives each its own window, with that monitor's
# picture, and runs one hack in each. Here two hosts, the left and right halves.
desktop_again() { shot "$work/now.rgb" && cmp -s "$work/before.rgb" "$work/now.rgb"; }
wait_for 100 desktop_again || fail "the host windows did not go"
half=$((WIDTH / 2))
hacks=()
for left in 0 "$half"; do
    start_host "$left" 0 "$half" "$HEIGHT" monitor
    start_cindrel --window-id "$window"
    hacks+=("$cindrel_pid")
    exec {host_fd}>&7 7>&-
    host_fds+=("$host_fd")
done
# The two halves are the desktop again, each with a ball of its own moving on it.
halves_off=(0 0)
both_drawn() {
    shot "$work/now.rgb"
    local i
    for i in 0 1; do
        convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/now.rgb" -crop "${half}x${HEIGHT}+$((i * half))+0" \
            +repage -depth 8 "rgb:$work/now-$i.rgb"
        convert "$work/picture.png" -crop "${half}x${HEIGHT}+$((i * half))+0" +repage -depth 8 "rgb:$work/picture-$i.rgb"
        halves_off[i]=$(compare -metric AE -size "${half}x${HEIGHT}" -depth 8 "rgb:$work/now-$i.rgb" \
            "rgb:$work/picture-$i.rgb" null: 2>&1 || true)
        ((halves_off[i] > 0 && halves_off[i] < half * HEIGHT / 50)) || return 1
    done
}
wait_for 200 both_drawn || fail "the halves are not the desktop with a ball each: ${halves_off[*]} pixels off"
for pid in "${hacks[@]}"; do
    kill -s TERM "$pid"
    wait_pid 3 "$pid"
    [[ $status == 0 ]] || fail "a monitor's hack: SIGTERM: status $status"
done
for fd in "${host_fds[@]}"; do exec {fd}>&-; done
pass "two monitors' windows, one hack each: each half is its own picture with its own ball (${halves_off[0]} and ${halves_off[1]} pixels)"

# A plain --root draws on the desktop itself.
wait_for 100 desktop_again || fail "the host windows did not go"
start_cindrel --root
drawn_since "$work/before.rgb"
shot "$work/one.rgb"
wait_for 100 changed_since "$work/one.rgb" || fail "the ball does not move on the root"
kept=$(differing "$work/before.rgb" "$work/one.rgb")
((kept < WIDTH * HEIGHT / 50)) || fail "$kept pixels of the root differ from the desktop"
expect_daemons_state "during --root"
kill -s TERM "$cindrel_pid"
wait_exit 3
[[ $status == 0 ]] || fail "--root, SIGTERM: status $status"
pass "--root draws the desktop with the ball on the root window ($kept pixels differ); SIGTERM ends it"
# Run by hand, nobody else repaints the root: the hack leaves it as it was.
root_as_before() { shot "$work/after.rgb" && cmp -s "$work/after.rgb" "$work/before.rgb"; }
wait_for 100 root_as_before ||
    fail "after --root the root is not the desktop again: $(differing "$work/before.rgb" "$work/after.rgb") pixels differ"
pass "after --root ends, the root shows the desktop as before it, pixel for pixel"
