#!/usr/bin/env bash
# At idle time the saver never waits on a question: no question is on the
# screen at any moment of a run's first 8 s (each shot shows the desktop,
# then perhaps black while the portal is asked, then the built-in picture
# with the ball, and nothing else); the run says one line, which names
# `cindrel --grant`; a key ends it within a second with status 0, and the
# desktop is back. So with the desktop's own portal and nothing granted
# (where the built-in picture covers the screen within 3 s), and, with a
# grant kept, with the Wayland tests' stand-in portal answering "denied" and
# never answering (the saver asks it with the kept grant, and closes the
# request left unanswered).
source "$(dirname "$0")/lib.sh" "$@"
STAND_IN=${5:?usage: without_grant.sh gnome|kde cindrel kde_input cindrel-render stand_in_portal}

MONITORS=(1280x720)
start_desktop
ping_portal
"$RENDER" --size "${WIDTH}x$HEIGHT" --steps 1 --seed 1 --no-progress -o "$work/own.png" >"$work/render.log" 2>&1 ||
    fail "cindrel-render: $(cat "$work/render.log")"
convert "$work/own.png" -depth 8 "rgb:$work/own.rgb"
pixels=$((WIDTH * HEIGHT))

# What a shot shows: "own" (the built-in picture: ball, smear and ash differ
# from it in a few thousand pixels at most), "desktop" (as before below
# GNOME's top bar, which goes as a fullscreen window comes, and whose clock
# turns), "black" (but for the ball), "squeezed" (on GNOME, the built-in
# picture in the window's maximized place below the top bar: GNOME shows a
# window going from maximized to fullscreen with its new content scaled into
# the old place for a moment), or "other".
convert -size "${WIDTH}x$HEIGHT" xc:black -depth 8 "rgb:$work/black.rgb"
crop "$work/before.rgb" 0 40 "$WIDTH" $((HEIGHT - 40)) "$work/before-below.rgb"
below_bar_as_before() {
    crop "$1" 0 40 "$WIDTH" $((HEIGHT - 40)) "$work/now-below.rgb"
    (($(compare -metric AE -size "${WIDTH}x$((HEIGHT - 40))" -depth 8 "rgb:$work/now-below.rgb" \
        "rgb:$work/before-below.rgb" null: 2>&1 || true) < pixels / 100))
}
# GNOME's top bar is 32 pixels tall here; the rows below 40 are compared.
convert "$work/own.png" -resize "${WIDTH}x$((HEIGHT - 32))!" -crop "${WIDTH}x$((HEIGHT - 40))+0+8" +repage \
    -depth 8 "rgb:$work/squeezed-below.rgb"
squeezed_own() {
    [[ $DESKTOP == gnome ]] || return 1
    crop "$1" 0 40 "$WIDTH" $((HEIGHT - 40)) "$work/now-below.rgb"
    (($(compare -metric AE -fuzz 10% -size "${WIDTH}x$((HEIGHT - 40))" -depth 8 "rgb:$work/now-below.rgb" \
        "rgb:$work/squeezed-below.rgb" null: 2>&1 || true) < pixels / 50))
}
shows() {
    if (($(differing "$work/own.rgb" "$1") < pixels / 50)); then
        echo own
    elif squeezed_own "$1"; then
        echo squeezed
    elif below_bar_as_before "$1"; then
        echo desktop
    elif (($(differing "$work/black.rgb" "$1") < pixels / 100)); then
        echo black
    else
        echo other
    fi
}

# idle_run LABEL [MS]: one run of /s, watched as above; the built-in picture
# within MS of the start (8 s: the watch).
idle_run() {
    local label=$1 deadline=${2:-8000} start now elapsed covered="" seen shots=0 before=desktop
    clock_us start
    start_cindrel /s
    while clock_us now && elapsed=$(((now - start) / 1000)) && ((elapsed < 8000)); do
        running "$cindrel_pid" || fail "$label: the run ended by itself: $(cat "$work/cindrel.log")"
        shot "$work/now.rgb" || fail "$label: no shot: $(cat "$work/screen.log")"
        shots=$((shots + 1))
        seen=$(shows "$work/now.rgb")
        [[ $seen == own && -z $covered ]] && covered=$elapsed
        # Each state only after those before it: desktop, black, squeezed, own.
        case $before:$seen in
            desktop:desktop | desktop:black | desktop:squeezed | desktop:own | black:black | black:squeezed | \
                black:own | squeezed:squeezed | squeezed:own | own:own) before=$seen ;;
            *) fail "$label: at $elapsed ms the screen shows $seen after $before" \
                "(kept in $(kept "$work/now.rgb" seen)): $(cat "$work/cindrel.log")" ;;
        esac
    done
    [[ -n $covered ]] || fail "$label: the built-in picture never covered the screen: $(cat "$work/cindrel.log")"
    ((covered <= deadline)) || fail "$label: the built-in picture covered the screen only after $covered ms"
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

idle_run "the desktop's portal, nothing granted" 3000

# The stand-ins take the portal's name on the bus: the real one ended first.
for pid in $(pgrep -u "$test_user" -f '^/usr/libexec/xdg-desktop-portal$' || true); do end "$pid"; done
put_as_user "$test_home/bin/stand_in_portal" 755 <"$STAND_IN" || fail "could not copy the stand-in portal"
for mode in denied silent; do
    for pid in $(live stand_in_portal); do end "$pid"; done
    # A grant kept, which the run hands the portal.
    printf 'token-9\n' | put_as_user "$test_home/.local/state/cindrel/screencast-token" 600
    as_user "$test_home/bin/stand_in_portal" "$mode" >"$work/stand-in.log" 2>&1 &
    started+=($!)
    wait_for 400 grep -q '^ready$' "$work/stand-in.log" || fail "the stand-in portal: $(cat "$work/stand-in.log")"
    if [[ $mode == denied ]]; then idle_run "a portal that answers denied"; else idle_run "a portal that never answers"; fi
    grep -q '^SelectSources.*restore_token=token-9' "$work/stand-in.log" ||
        fail "$mode: the run did not ask the portal with the kept grant: $(cat "$work/stand-in.log")"
    if [[ $mode == silent ]]; then
        grep -q '^org.freedesktop.portal.Request.Close' "$work/stand-in.log" ||
            fail "a portal that never answers: its request is left open: $(cat "$work/stand-in.log")"
        pass "a portal that never answers: the saver closed its request"
    fi
done
