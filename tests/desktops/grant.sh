#!/usr/bin/env bash
# `cindrel --grant`, answered as a user would through the desktop's input,
# then two runs of /s in a row on two monitors of different sizes (on KDE
# the same size: kwin_wayland --virtual gives every output the first one's).
# Neither run asks again: through each, every monitor shows its own part of
# the desktop (the ball aside), with no cursor in the picture where the
# pointer is; no white frame comes through the start (a spot of each
# monitor read through it as fast as the compositor's screenshot D-Bus
# allows, every 16 ms or more often: the rate it got is said); a key ends
# each run with status 0. On KDE the user
# has no ~/Pictures (where KDE's screenshot portal saves its file).
# KWin 5's virtual outputs record no screen-cast frame (only a DRM output
# reports its repaints to the screen cast): where the saver says PipeWire gave
# none, the test says so in one line and checks what holds without one: no
# question, the built-in picture with the saver's one line, no live cursor.
source "$(dirname "$0")/lib.sh" "$@"

MONITORS=(1280x720 800x600)
start_desktop
ping_portal
if [[ $DESKTOP == kde ]]; then
    as_user test ! -e "$test_home/Pictures" || fail "the user has a ~/Pictures"
fi

# cursor_found: the live cursor shows in a shot that has it drawn in, and
# not in one without it; where, in cursor_box (x y w h).
cursor_found() {
    local box x y w h
    shot "$work/plain.rgb" && shot "$work/cursor.rgb" cursor || return 1
    (($(differing "$work/plain.rgb" "$work/cursor.rgb") > 20)) || return 1
    box=$(convert -size "${WIDTH}x$HEIGHT" -depth 8 "rgb:$work/plain.rgb" "rgb:$work/cursor.rgb" \
        -compose difference -composite -colorspace gray -threshold 0 -trim -format '%X %Y %w %h' info:) || return 1
    read -r x y w h <<<"$box"
    ((w < 128 && h < 128)) || return 1
    cursor_box=("${x#+}" "${y#+}" "$w" "$h")
}
# own_desktop N: monitor N shows its part of the desktop, but for the ball
# and its track, below the height of GNOME's top bar (which goes as a
# fullscreen window comes: a picture taken then has none).
own_desktop() {
    local w=${monitor_w[$1]} h=$((monitor_h[$1] - 40))
    shot "$work/now.rgb" || return 1
    crop "$work/now.rgb" "${monitor_x[$1]}" 40 "$w" "$h" "$work/now-monitor.rgb"
    crop "$work/before.rgb" "${monitor_x[$1]}" 40 "$w" "$h" "$work/before-monitor.rgb"
    off=$(compare -metric AE -size "${w}x$h" -depth 8 "rgb:$work/now-monitor.rgb" \
        "rgb:$work/before-monitor.rgb" null: 2>&1 || true)
    ((off < w * h / 20))
}
# no_cursor: with the live cursor drawn in, where the pointer is shows what
# the desktop showed there without one (the ball may pass: a few tries).
no_cursor() {
    shot "$work/now.rgb" cursor || return 1
    crop "$work/now.rgb" "${cursor_box[@]}" "$work/now-cursor.rgb"
    off=$(compare -metric AE -fuzz 4% -size "${cursor_box[2]}x${cursor_box[3]}" -depth 8 "rgb:$work/now-cursor.rgb" \
        "rgb:$work/before-cursor.rgb" null: 2>&1 || true)
    ((off < 4))
}

# no_frame_here: KWin 5 under --virtual, and the run says PipeWire gave no
# frame: the desktop's picture cannot be checked on this compositor.
no_frame_here() {
    [[ $DESKTOP == kde && $kwin_major -lt 6 ]] && grep -q 'PipeWire gave no frame' "$work/cindrel.log"
}
# own_picture: the screen shows the built-in picture (the ball, smear and ash
# differ from it in a few thousand pixels at most), so no question is on it.
own_picture() { shot "$work/now.rgb" && (($(differing "$work/own.rgb" "$work/now.rgb") < WIDTH * HEIGHT / 50)); }
# no_live_cursor: where the pointer is, a shot with the live cursor drawn in
# shows what one without it shows (the ball may pass: a few tries).
no_live_cursor() {
    shot "$work/plain.rgb" && shot "$work/now.rgb" cursor || return 1
    crop "$work/plain.rgb" "${cursor_box[@]}" "$work/plain-cursor.rgb"
    crop "$work/now.rgb" "${cursor_box[@]}" "$work/now-cursor.rgb"
    cmp -s "$work/plain-cursor.rgb" "$work/now-cursor.rgb"
}
kwin_major=0
if [[ $DESKTOP == kde ]]; then
    # (kwin_wayland --version needs a display: the package's version, less its epoch.)
    kwin_major=$(dpkg-query -W -f '${Version}' kwin-wayland 2>/dev/null | sed -n 's/^\([0-9]*:\)\?\([0-9]*\)\..*/\2/p')
    "$RENDER" --size "${WIDTH}x$HEIGHT" --steps 1 --seed 1 --no-progress -o "$work/own.png" >"$work/render.log" 2>&1 ||
        fail "cindrel-render: $(cat "$work/render.log")"
    convert "$work/own.png" -depth 8 "rgb:$work/own.rgb"
fi

grant_once
# KDE's portal backend now and then crashes once Share is pressed (its own
# crash handler says so), and the portal answers the request as failed: a
# user asks again, and so does the test, once.
if [[ $status != 0 && $DESKTOP == kde ]] && grep -q 'failed (response 2' "$work/grant.log"; then
    echo "cindrel --grant: the portal failed the request ($(cat "$work/grant.log")); asked once more"
    shot "$work/before.rgb"
    grant_once
fi
[[ $status == 0 ]] || fail "cindrel --grant: status $status: $(cat "$work/grant.log")"
[[ -s $work/grant.log ]] || fail "cindrel --grant does not say what it kept"
pass "cindrel --grant, answered: $(cat "$work/grant.log")"

# The pointer well inside the first monitor (GNOME's starts at its top left
# corner, KDE's is where Share was, 757,606); where the cursor shows.
if [[ $DESKTOP == gnome ]]; then pointer move 300 200; else pointer move -300 -300; fi
wait_for 100 cursor_found || fail "no cursor shows on the desktop"
shot "$work/before.rgb"
crop "$work/before.rgb" "${cursor_box[@]}" "$work/before-cursor.rgb"
pass "the cursor shows at ${cursor_box[*]} (x y w h)"

# An area in each monitor, clear of the top bar and of the cursor, where
# neither the desktop nor the ball is white. (One each, so that each is read
# often: KWin takes about 12 ms for a read.)
areas=()
for i in "${!monitor_x[@]}"; do
    areas+=("$((monitor_x[i] + monitor_w[i] * 3 / 4)),$((monitor_h[i] * 3 / 4)),16,16")
done

for run in 1 2; do
    as_user python3 "$test_home/bin/screen.py" "$DESKTOP" watch 4 "${areas[@]}" >"$work/watch.log" 2>&1 &
    watch=$!
    started+=("$watch")
    wait_for 400 grep -q '^watching$' "$work/watch.log" || fail "the screen's watch: $(cat "$work/watch.log")"
    start_saver
    if no_frame_here; then
        echo "not checked here: each monitor's own desktop (KWin $kwin_major's virtual outputs give the screen cast no frame)"
        wait_for 100 own_picture ||
            fail "run $run: not the built-in picture ($(kept "$work/now.rgb" seen)): $(cat "$work/cindrel.log")"
        [[ $(grep -c . "$work/cindrel.log") == 1 ]] || fail "run $run: not one line: $(cat "$work/cindrel.log")"
        wait_for 100 no_live_cursor || fail "run $run: the cursor shows where the pointer is ($(kept "$work/now.rgb" seen))"
        pass "run $run: no question; the built-in picture and one line: $(cat "$work/cindrel.log"); no cursor"
    else
        for i in "${!monitor_x[@]}"; do
            wait_for 100 own_desktop "$i" ||
                fail "run $run: monitor $i shows not its own desktop ($off pixels differ; $(kept "$work/now.rgb" seen)):" \
                    "$(cat "$work/cindrel.log")"
        done
        wait_for 100 no_cursor ||
            fail "run $run: a cursor shows where the pointer is ($off pixels differ; $(kept "$work/now.rgb" seen))"
        pass "run $run: no question; each monitor shows its own desktop; no cursor"
    fi
    wait_pid 30 "$watch"
    grep -q '^each area read ' "$work/watch.log" || fail "the screen's watch: $(cat "$work/watch.log")"
    ! grep -q '^white ' "$work/watch.log" ||
        fail "run $run: a white frame (ms, monitor): $(grep '^white ' "$work/watch.log" | head -3 | tr '\n' ' ')"
    pass "run $run: no white frame; $(grep '^each area read ' "$work/watch.log")"
    pointer key a
    wait_exit 10
    [[ $status == 0 ]] || fail "run $run: a key: status $status: $(cat "$work/cindrel.log")"
    pass "run $run: a key ends it, status 0"
done
