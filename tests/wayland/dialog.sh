#!/usr/bin/env bash
# cindrel /c on a Wayland session without Xwayland: the settings dialog shows
# through Qt's Wayland plugin and takes keys from the compositor; Enter is OK,
# which stores the settings.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
# The window by its title in the compositor's tree, and whether it has the focus.
# window FIELD: that field of the window titled "Cindrel Setup" ("true" for focused), or nothing.
window() {
    as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == "Cindrel Setup":
        print(json.dumps(node.get(sys.argv[1])))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}
dialog_shown() { [[ -n $(window name) ]]; }
dialog_focused() { [[ $(window focused) == true ]]; }
start_cindrel /c
wait_for 200 dialog_shown || fail "no window titled 'Cindrel Setup': $(cat "$work/cindrel.log")"
wait_for 200 dialog_focused || fail "'Cindrel Setup' never got the focus"
pass "/c shows the settings dialog on Wayland without Xwayland"
# The keyboard the seat gets from wtype may reach the dialog only after a key
# has gone, and each new wtype makes a new keyboard: one wtype, so one
# keyboard, presses Enter a few times, waiting longer before each (the first
# that the dialog takes closes it; the ones after go to no window).
as_user wtype -s 300 -k Return -s 600 -k Return -s 1200 -k Return -s 2400 -k Return -s 4800 -k Return &
typing=$!
started+=("$typing")
wait_exit 30
[[ $status == 0 ]] || fail "after Enter: status $status: $(cat "$work/cindrel.log")"
grep -q 'ColorA=1' "$test_home/.config/cindrel/vbCheck.ini" 2>/dev/null ||
    fail "Enter stored nothing: $(cat "$test_home/.config/cindrel/vbCheck.ini" 2>&1)"
pass "Enter presses OK and stores the settings"
