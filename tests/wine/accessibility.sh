#!/usr/bin/env bash
# What a screen reader is told of the three dialogs through Active
# Accessibility (oleacc), under Wine: every control the focus can reach is
# named as its label shows it. Where Wine's oleacc gives a name, that name is
# checked; where it gives none (a check box without a caption of its own), the
# control just before it in the z-order must be the static that shows the
# name, which is where the system looks for one. The information dialogs'
# texts are statics that name themselves.
source "$(dirname "$0")/lib.sh" "$@"
NAMES=$TOOLS/form_names.exe
[[ -f $NAMES ]] || fail "$NAMES is missing: it is built with $SCR"
start_session
clear_settings

# names TITLE: the helper's lines for that form in $work/names (see form_names.cpp).
names() { win "$NAMES" "$1" | tr -d '\r' >"$work/names"; }

# focusable_names TITLE: for each tab stop, top of the z-order first, "NAME<TAB>HOW",
# HOW being "oleacc" or "z-order".
focusable_names() {
    names "$1"
    # awk, not read: a tab is white space to read, and empty fields would merge.
    awk -F'\t' '$3 == "tabstop" {
        if ($4 != "?" && $4 != "") print $4 "\toleacc"
        else if ($5 ~ /^Static /) print substr($5, 8) "\tz-order"
        else print "(none: " $1 " \"" $2 "\" after " $5 ")\tnone"
    }' "$work/names"
}

# expect_names TITLE EXPECTED: the tab stops' names are exactly EXPECTED, one a line.
expect_names() {
    local got
    got=$(focusable_names "$1")
    [[ $(cut -f1 <<<"$got") == "$2" ]] || fail "'$1': the controls are named
$got
expected
$2"
    echo "$got" >"$work/how"
}

start_scr /c
wait_window "Cindrel Setup"
expect_names "Cindrel Setup" "SensyBall (Horizontal, vertical and diagonal movement)
CrazyBall (Random movement you won't believe)
Cancel
OK
About
Speed (1 slow - 9 fast)"
# The speed box is named by oleacc from the label before it; that is the rule
# the check boxes are laid out for too.
grep -qxF $'Speed (1 slow - 9 fast)\toleacc' "$work/how" ||
    fail "oleacc does not name the speed box from its label: $(cat "$work/how")"
pass "Cindrel Setup: $(grep -c $'\toleacc$' "$work/how") controls named by oleacc, $(grep -c $'\tz-order$' "$work/how") by the label just before them in the z-order"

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
