#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Under MATE's screen saver, as a new user would have it: mate-screensaver, in
# a D-Bus session of its own (dbus-run-session) as a throwaway user, finds the
# theme entry the package installs (share/applications/screensavers), and
# mate-screensaver-command -a runs the hack in MATE's window, which carries
# no picture of the desktop: the screen is the built-in picture with the ball
# moving on it, neither black nor the desktop. MATE runs a theme only from
# the hack folders it knows (/usr/libexec/xscreensaver among them), so the
# session sees the program there through a bind mount of its own (a private
# mount namespace: nothing outside the test changes).
source "$(dirname "$0")/lib.sh" "$@"
RENDER=${3:?usage: mate.sh cindrel x11_probe cindrel-render}

can_be_root || fail "mate binds the program over /usr/libexec/xscreensaver in a mount namespace of its own, which needs root or password-less sudo (sudo -n)"
start_xvfb
set_picture
make_user
install -D -m 755 "$CINDREL" "$work/hacks/cindrel"
# The package's theme entry, as the package installs it.
sed "s|@HACK@|/usr/libexec/xscreensaver/cindrel|" "$(dirname "$0")/../../packaging/cindrel-theme.desktop.in" |
    put_as_user "$test_home/share/applications/screensavers/cindrel.desktop" 644
put_as_user "$test_home/session.sh" 644 <<'SESSION'
# The theme by its entry's id, one theme, no lock.
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-cindrel']"
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false
mate-screensaver --no-daemon --debug >"$HOME/mate.log" 2>&1 &
for i in $(seq 100); do mate-screensaver-command -q >/dev/null 2>&1 && break; sleep 0.1; done
mate-screensaver-command -a >"$HOME/activate.log" 2>&1
touch "$HOME/activated"
# Kept up until the test is done with it.
while [ ! -e "$HOME/done" ]; do sleep 0.1; done
mate-screensaver-command --exit >/dev/null 2>&1
SESSION
# shellcheck disable=SC2016  # the script in single quotes is for sh -c
as_root unshare --mount --propagation private -- sh -c 'mount --bind "$1/hacks" /usr/libexec/xscreensaver && shift && exec "$@"' \
    mount-hacks "$work" runuser -u "$test_user" -- env -i "$owner_mark" DISPLAY="$DISPLAY" HOME="$test_home" PATH=/usr/bin:/bin \
    XDG_DATA_DIRS="$test_home/share:/usr/share" XDG_CURRENT_DESKTOP=MATE \
    dbus-run-session -- sh "$test_home/session.sh" >"$work/session.log" 2>&1 &
started+=($!)

activated() { [[ -e $test_home/activated ]]; }
wait_for 400 activated || fail "mate-screensaver never took -a: $(cat "$work/session.log")"
wait_for 200 live cindrel >/dev/null ||
    fail "MATE's screen saver ran no hack: $(grep -a -i -E 'command|theme|job' "$test_home/mate.log" | tail -5)"
pid=$(live cindrel)
window=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[[ -n $window ]] || fail "MATE ran the hack without XSCREENSAVER_WINDOW"
pass "mate-screensaver found the theme and runs the hack in its window $window"

# The built-in picture at the screen's size, with the ball somewhere on it.
"$RENDER" --size "${WIDTH}x$HEIGHT" --steps 1 --seed 1 --no-progress -o "$work/own.png" >"$work/render.log" 2>&1 ||
    fail "cindrel-render: $(cat "$work/render.log")"
convert "$work/own.png" -depth 8 "rgb:$work/own.rgb"
convert -size "${WIDTH}x$HEIGHT" xc:black -depth 8 "rgb:$work/black.rgb"
pixels=$((WIDTH * HEIGHT))
# Ball, smear and ash, wherever they are, differ from the plain picture in
# a few thousand pixels at most; black and the desktop in nearly all.
own_picture() {
    shot "$work/now.rgb"
    off=$(differing "$work/own.rgb" "$work/now.rgb")
    ((off < pixels / 50))
}
wait_for 200 own_picture || fail "the screen is not the built-in picture: $off pixels off"
(($(differing "$work/black.rgb" "$work/now.rgb") > pixels * 9 / 10)) || fail "the screen is mostly black"
(($(differing "$work/before.rgb" "$work/now.rgb") > pixels * 9 / 10)) || fail "the screen shows the desktop"
cp "$work/now.rgb" "$work/one.rgb"
wait_for 100 changed_since "$work/one.rgb" || fail "the ball does not move"
pass "MATE's black window shows the built-in picture with the ball moving ($off pixels of ball and trail)"

as_user touch "$test_home/done"
