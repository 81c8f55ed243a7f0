#!/usr/bin/env bash
# cindrel /c on Xvfb as a screen reader meets it: the accessible tree of each
# of the three forms on the AT-SPI bus (a session bus from dbus-run-session,
# the accessibility bus from at-spi2-core). Every control the focus can reach
# has a name, the one its label shows; the frames carry none; the About and
# Technical Information texts are there to be read.
# Run under dbus-run-session; the third argument is accessible_tree.py.
source "$(dirname "$0")/../x11/lib.sh" "$@"
TREE=${3:?usage: accessibility.sh cindrel x11_probe accessible_tree.py}
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || fail "no session bus: run this under dbus-run-session"

start_xvfb
xdotool mousemove 1 1

# The session bus starts the accessibility bus's launcher on the first call
# (at-spi2-core's service file) and ends it with the session.
a11y_bus() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        grep -q 'string "'
}
wait_for 200 a11y_bus || fail "the accessibility bus did not come up"

# The bridge would otherwise wait for the desktop to say a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# tree TITLE: the window's accessible tree in $work/tree, once the program is on the bus.
tree() { /usr/bin/python3 "$TREE" cindrel "$1" >"$work/tree" 2>"$work/tree.err" && [[ -s $work/tree ]]; }
expect_tree() {
    wait_for 200 tree "$1" || fail "no accessible tree for '$1': $(cat "$work/tree.err")"
}
# Fields: role, name, focusable, name of the labelled-by target (tabs; indented by depth).
field() { cut -f"$1" | sed 's/^ *//'; }

# check_focusable TITLE EXPECTED: each focusable control is named, as its
# label shows it, and the focusable controls are exactly EXPECTED (role<TAB>name lines).
check_focusable() {
    local title=$1 expected=$2 role name focusable label
    while IFS=$'\t' read -r role name focusable label; do
        role=${role#"${role%%[! ]*}"}
        [[ $focusable == focusable ]] || continue
        [[ -n $name ]] || fail "'$title': a $role without a name"
        [[ $label == - || $name == "$label" ]] || fail "'$title': the $role '$name' is labelled by '$label'"
    done <"$work/tree"
    local got
    got=$(awk -F'\t' '$3 == "focusable"' "$work/tree" | cut -f1,2 | sed 's/^ *//')
    [[ $got == "$expected" ]] || fail "'$title': focusable controls
$got
expected
$expected"
}

start_cindrel /c
expect_window "Cindrel Setup"
expect_tree "Cindrel Setup"
check_focusable "Cindrel Setup" "$(printf '%s\t%s\n' \
    "check box" "SensyBall (Horizontal, vertical and diagonal movement)" \
    "check box" "CrazyBall (Random movement you won't believe)" \
    "text" "Speed (1 slow - 9 fast)" \
    "push button" "Cancel" \
    "push button" "OK" \
    "push button" "About")"
# The check boxes and the speed box are labelled by what stands beside them.
[[ $(awk -F'\t' '$3 == "focusable" && $4 != "-"' "$work/tree" | wc -l) == 3 ]] ||
    fail "not three controls labelled by their labels: $(cat "$work/tree")"
# The four frames have no names: what they hold says it, and would be said twice.
frames=$(awk -F'\t' '$1 == "panel" { print "[" $2 "]" }' "$work/tree")
[[ $frames == "$(printf '[]\n[]\n[]\n[]')" ]] || fail "the frames are named: $frames"
pass "Cindrel Setup: the boxes and the speed box take their labels' texts, the buttons their captions; the frames have no names"

xdotool key alt+a
expect_window "About Cindrel"
expect_tree "About Cindrel"
check_focusable "About Cindrel" "$(printf '%s\t%s\n' "push button" "TechTalk" "push button" "OK")"
labels=$(awk -F'\t' '$1 == "label" && $2 != ""' "$work/tree" | wc -l)
[[ $labels == 7 ]] || fail "About: $labels labels with text, not 7: $(cat "$work/tree")"
grep -qxF $'label\tCindrel Screen Saver    V7.3\t-\t-' "$work/tree" || fail "About: no title label: $(cat "$work/tree")"
grep -q $'^label\tThe program is designed so that .* very effective\\.\t' "$work/tree" ||
    fail "About: the text on the ash cannot be read whole: $(cat "$work/tree")"
pass "About Cindrel: TechTalk and OK named, its seven texts readable"

xdotool key Tab Return
expect_window "Technical Information"
expect_tree "Technical Information"
check_focusable "Technical Information" "$(printf '%s\t%s\n' "push button" "OK")"
grep -qF $'label\tThis program has been designed to allow background  processing' "$work/tree" ||
    fail "Technical Information: its note cannot be read as shown: $(cat "$work/tree")"
[[ $(awk -F'\t' '$1 == "label" && $2 != ""' "$work/tree" | wc -l) == 2 ]] ||
    fail "Technical Information: not two texts: $(cat "$work/tree")"
pass "Technical Information: OK named, its two texts readable"

xdotool key Return
wait_for 100 gone "Technical Information" || fail "Enter left Technical Information open"
wait_for 200 has_focus "About Cindrel" || fail "the focus did not come back to About"
xdotool key Tab Return   # back on TechTalk; Tab to OK
wait_for 100 gone "About Cindrel" || fail "Enter left About open"
wait_for 200 has_focus "Cindrel Setup" || fail "the focus did not come back to the setup dialog"
xdotool key Escape
wait_exit 5
[[ $status == 0 ]] || fail "after Esc: status $status"
