#!/usr/bin/env bash
# At idle time with nothing granted, the saver never waits on a question: no
# question is on the screen at any moment of a run's first 8 s (each shot
# shows the desktop, then the built-in picture with the ball, and nothing
# else); the built-in picture covers the screen within 3 s of the start; the
# run says one line, which names `cindrel --grant`; a key ends it within a
# second with status 0, and the desktop is back. So with the desktop's own
# portal, with a stand-in portal that answers "denied", and with one that
# never answers (whose every pending request the saver closes).
source "$(dirname "$0")/lib.sh" "$@"

MONITORS=(1280x720)
start_desktop
ping_portal
"$RENDER" --size "${WIDTH}x$HEIGHT" --steps 1 --seed 1 --no-progress -o "$work/own.png" >"$work/render.log" 2>&1 ||
    fail "cindrel-render: $(cat "$work/render.log")"
convert "$work/own.png" -depth 8 "rgb:$work/own.rgb"
pixels=$((WIDTH * HEIGHT))

# What a shot shows: "own" (the built-in picture: ball, smear and ash differ
# from it in a few thousand pixels at most), "desktop" (as before: the top
# bar's clock may have turned), or "other".
shows() {
    if (($(differing "$work/own.rgb" "$1") < pixels / 50)); then
        echo own
    elif (($(differing "$work/before.rgb" "$1") < pixels / 100)); then
        echo desktop
    else
        echo other
    fi
}

# idle_run LABEL: one run of /s, watched as above.
idle_run() {
    local label=$1 start now elapsed covered="" seen shots=0
    clock_us start
    start_cindrel /s
    while clock_us now && elapsed=$(((now - start) / 1000)) && ((elapsed < 8000)); do
        running "$cindrel_pid" || fail "$label: the run ended by itself: $(cat "$work/cindrel.log")"
        shot "$work/now.rgb" || fail "$label: no shot: $(cat "$work/screen.log")"
        shots=$((shots + 1))
        seen=$(shows "$work/now.rgb")
        [[ $seen == own && -z $covered ]] && covered=$elapsed
        if [[ $seen == other || ($seen == desktop && -n $covered) ]]; then
            convert -size "${WIDTH}x$HEIGHT" -depth 8 "rgb:$work/now.rgb" "${TMPDIR:-/tmp}/cindrel-$DESKTOP-seen.png"
            fail "$label: at $elapsed ms the screen shows $seen, not the built-in picture" \
                "(kept in ${TMPDIR:-/tmp}/cindrel-$DESKTOP-seen.png): $(cat "$work/cindrel.log")"
        fi
    done
    [[ -n $covered ]] || fail "$label: the built-in picture never covered the screen: $(cat "$work/cindrel.log")"
    ((covered <= 3000)) || fail "$label: the built-in picture covered the screen only after $covered ms"
    pass "$label: no question in 8 s ($shots shots); the built-in picture covers the screen at $covered ms"
    pointer key a
    wait_pid 1 "$cindrel_pid"
    [[ $status == 0 ]] || fail "$label: a key: status $status: $(cat "$work/cindrel.log")"
    if [[ $(wc -l <"$work/cindrel.log") != 1 ]] || ! grep -qF 'cindrel --grant' "$work/cindrel.log"; then
        fail "$label: says, not one line naming cindrel --grant: $(cat "$work/cindrel.log")"
    fi
    wait_for 100 back_to_desktop || fail "$label: after the run the screen shows $(shows "$work/now.rgb")"
    pass "$label: a key ends it within a second, status 0; it said: $(cat "$work/cindrel.log")"
}
back_to_desktop() { shot "$work/now.rgb" && [[ $(shows "$work/now.rgb") == desktop ]]; }

idle_run "the desktop's portal, nothing granted"

# The stand-ins take the portal's name on the bus: the real one ended first.
for pid in $(pgrep -u "$test_user" -f '^/usr/libexec/xdg-desktop-portal$' || true); do end "$pid"; done
for mode in denied silent; do
    as_user python3 "$test_home/bin/stand_in_portal.py" "$mode" >"$work/stand-in.log" 2>&1 &
    stand_in=$!
    started+=("$stand_in")
    wait_for 400 grep -q '^ready$' "$work/stand-in.log" || fail "the stand-in portal: $(cat "$work/stand-in.log")"
    if [[ $mode == denied ]]; then idle_run "a portal that answers denied"; else idle_run "a portal that never answers"; fi
    calls=$(grep -c '^call ' "$work/stand-in.log" || true)
    closed=$(grep -c '^closed ' "$work/stand-in.log" || true)
    if [[ $mode == silent ]]; then
        ((closed == calls)) || fail "a portal that never answers: $calls requests, $closed closed: $(cat "$work/stand-in.log")"
        pass "a portal that never answers: each of its $calls requests closed by the saver"
    fi
    end "$stand_in"
done
