#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# xscreensaver's image settings, obeyed as its own image hacks obey them. With
# grabDesktopImages: False in the user's ~/.xscreensaver (Debian's default),
# the hack under the real daemon (as a throwaway user), and a plain --root,
# never show the desktop's pixels, and the ball moves on what they show. With
# chooseRandomImages: True and a folder of one picture, that picture is what
# the ball smears.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
set_picture
make_user
install_program
pixels=$((WIDTH * HEIGHT))

# A picture of the user's, nothing like the desktop: stripes of three colours.
convert -size "${WIDTH}x$HEIGHT" xc:'#30a050' -fill '#c03040' -draw 'rectangle 0,0 1023,255' \
    -fill '#3040c0' -draw 'rectangle 0,512 1023,767' "$work/beach.png"
convert "$work/beach.png" -depth 8 "rgb:$work/beach.rgb"
put_as_user "$test_home/pictures/holiday/beach.png" 644 <"$work/beach.png"
echo "not a picture" | put_as_user "$test_home/pictures/notes.txt" 644

# daemon_file GRAB RANDOM: the user's ~/.xscreensaver, cindrel its only hack.
daemon_file() {
    # shellcheck disable=SC2088  # the daemon expands the tilde
    daemon_settings "grabDesktopImages: $1" "chooseRandomImages: $2" "imageDirectory: ~/pictures" \
        "programs: $user_cindrel --root \\n"
}

# far_from SHOT: the screen differs from SHOT in nearly every pixel.
far_from() { (($(differing "$1" "$work/now.rgb") > pixels * 9 / 10)); }
# The hack's first picture replaces the daemon's black window.
not_black() {
    shot "$work/now.rgb"
    convert -size "${WIDTH}x$HEIGHT" xc:black -depth 8 "rgb:$work/black.rgb"
    far_from "$work/black.rgb"
}
# never_desktop WHAT: five shots a fifth of a second apart, none of them the
# desktop, and the ball moving between the first and the last.
never_desktop() {
    local i
    shot "$work/first.rgb"
    for ((i = 0; i < 5; i++)); do
        shot "$work/now.rgb"
        far_from "$work/before.rgb" ||
            fail "$1: the desktop shows: only $(differing "$work/before.rgb" "$work/now.rgb") pixels differ from it"
        sleep 0.2
    done
    wait_for 100 changed_since "$work/first.rgb" || fail "$1: the ball does not move"
}

daemon_file False False
start_daemon
as_user xscreensaver-command -activate >/dev/null
wait_for 200 live cindrel >/dev/null || fail "no hack started: $(cat "$work/daemon.log")"
wait_for 200 not_black || fail "the hack drew nothing in the daemon's window"
never_desktop "grabbing off, under the daemon"
pass "grabDesktopImages: False: the hack under the daemon shows its own picture, never the desktop, and the ball moves"
gone() { ! live cindrel >/dev/null; }
as_user xscreensaver-command -deactivate >/dev/null
wait_for 100 gone || fail "the hack still runs after -deactivate"

# The same settings, and a plain --root with no daemon: the root window is the
# desktop itself, and still it is not what the hack shows.
wait_for 100 changed_since "$work/black.rgb" || true
display -window root "$work/picture.png" || true
as_user "$user_cindrel" --root >"$work/root.log" 2>&1 &
root_hack=$!
started+=("$root_hack")
far_desktop() { shot "$work/now.rgb" && far_from "$work/before.rgb"; }
wait_for 200 far_desktop || fail "--root with grabbing off: the desktop shows: $(cat "$work/root.log")"
never_desktop "--root, grabbing off"
end "$root_hack"
pass "grabDesktopImages: False: a plain --root covers the desktop with its own picture, and the ball moves"

# A folder of the user's: its one picture is what the ball smears.
daemon_file False True
display -window root "$work/picture.png" || true
as_user xscreensaver-command -activate >/dev/null
wait_for 200 live cindrel >/dev/null || fail "no hack started: $(cat "$work/daemon.log")"
the_picture() { shot "$work/now.rgb" && (($(differing "$work/beach.rgb" "$work/now.rgb") < pixels / 50)); }
wait_for 200 the_picture || fail "the screen is not the folder's picture: $(differing "$work/beach.rgb" "$work/now.rgb") pixels off"
cp "$work/now.rgb" "$work/one.rgb"
wait_for 100 changed_since "$work/one.rgb" || fail "the ball does not move on the folder's picture"
sleep 1
shot "$work/two.rgb"
# The ball and its ash on the picture (a smear of a flat colour leaves it as it was).
kept=$(differing "$work/beach.rgb" "$work/two.rgb")
((kept > 200 && kept < pixels / 50)) || fail "$kept pixels differ from the folder's picture"
pass "chooseRandomImages: True: the folder's one picture is what the ball smears ($kept pixels of ball and trail)"
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
