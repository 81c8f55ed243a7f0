#!/usr/bin/env bash
# What a screen reader is told of the three dialogs through Active
# Accessibility (oleacc), under Wine: every control the focus can reach is
# named as its label shows it; a frame is not named, as what it holds says
# it. Each uncaptioned control also has the static that shows its name just before it in the z-order, which
# is where the system looks for the name of a control without a caption
# property (the speed box), and where it would for the others if their own
# answer went. The information dialogs' texts are statics that name themselves.
source "$(dirname "$0")/lib.sh" "$@"
NAMES=$TOOLS/form_names.exe
[[ -f $NAMES ]] || fail "$NAMES is missing: it is built with $SCR"
start_session
clear_settings

# names TITLE: the helper's lines for that form in $work/names (see form_names.cpp).
names() { win "$NAMES" "$1" | tr -d '\r' >"$work/names"; }

# focusable_names TITLE: for each tab stop, top of the z-order first, its name
# through oleacc ("?" for none), a tab, and the text of the static just before
# it in the z-order, or "-" when the control before it is no static.
focusable_names() {
    names "$1"
    # awk, not read: a tab is white space to read, and empty fields would merge.
    awk -F'\t' '$3 == "tabstop" { print $4 "\t" ($5 ~ /^Static / ? substr($5, 8) : "-") }' "$work/names"
}

# expect_names TITLE EXPECTED: the tab stops' names are exactly EXPECTED, one a
# line; each without a caption of its own follows the static that shows it.
expect_names() {
    local got
    got=$(focusable_names "$1")
    [[ $(cut -f1 <<<"$got") == "$2" ]] || fail "'$1': oleacc names the controls (name, static before)
$got
expected
$2"
    awk -F'\t' '$3 == "tabstop" && ($2 == "" || $1 == "Edit") && substr($5, 8) != $4' "$work/names" >"$work/unlabelled"
    [[ ! -s $work/unlabelled ]] || fail "'$1': not just after the static that names them: $(cat "$work/unlabelled")"
}

start_scr /c
wait_window "Cindrel Setup"
expect_names "Cindrel Setup" "SensyBall (Horizontal, vertical and diagonal movement)
CrazyBall (Random movement you won't believe)
Cancel
OK
About
Speed (1 slow - 9 fast)"
# The four frames have no names ("?"): what they hold says it, and would be said twice.
frames=$(awk -F'\t' '$1 == "Button" && $3 == "-" { print $4 }' "$work/names")
[[ $frames == "$(printf '?\n?\n?\n?')" ]] || fail "oleacc names the frames: $frames"
pass "Cindrel Setup: oleacc names the boxes and the speed box by their labels, the buttons by their captions, the frames not at all; each label comes just before what it names"

xdotool key alt+a
wait_window "About Cindrel"
expect_names "About Cindrel" "OK
TechTalk"
# Each text a static whose name is the text it shows.
texts=$(awk -F'\t' '$1 == "Static" && $2 != "" && $4 == $2' "$work/names" | wc -l)
[[ $texts == 7 ]] || fail "About: $texts of its 7 texts are named as shown: $(cat "$work/names")"
pass "About Cindrel: OK and TechTalk named, its seven texts readable"

xdotool key Tab Return
wait_window "Technical Information"
expect_names "Technical Information" "OK"
texts=$(awk -F'\t' '$1 == "Static" && $2 != "" && $4 == $2' "$work/names" | wc -l)
[[ $texts == 2 ]] || fail "Technical Information: $texts of its 2 texts are named as shown: $(cat "$work/names")"
pass "Technical Information: OK named, its two texts readable"

xdotool key Return
wait_for 400 gone "Technical Information" || fail "Enter did not close Technical Information"
wait_window "About Cindrel"
xdotool key Tab Return
wait_for 400 gone "About Cindrel" || fail "OK did not close About"
wait_window "Cindrel Setup"
xdotool key Escape
expect_exit "Esc"
