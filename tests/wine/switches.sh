#!/usr/bin/env bash
# The switches that show no saver: /p 123, -s and an empty quoted argument end
# at once (no argument at all opens the settings dialog: setup.sh); /a shows
# the message box "Cindrel Setup", Return closes it and the process ends. Each
# leaves screen-saver activation as it found it.
source "$(dirname "$0")/lib.sh" "$@"
start_session

for found in 1 0; do
    for args in "/p 123" "-s" "''"; do
        set_active "$found"
        eval "start_scr $args"
        expect_exit "CINDREL.SCR $args"
        expect_active "$found" "after CINDREL.SCR $args"
        pass "CINDREL.SCR $args ends at once, activation $found as found"
    done

    set_active "$found"
    start_scr /a
    wait_window "Cindrel Setup"
    xdotool key Return
    expect_exit "/a after Return"
    gone "Cindrel Setup" || fail "the message box is still shown"
    expect_active "$found" "after /a"
    pass "/a shows \"Cindrel Setup\", Return closes it and the process ends, activation $found as found"
done

# The program's name comes quoted on the command line (Wine always quotes it);
# a blank inside the quotes does not end it, and the switch after it counts.
mkdir -p "$work/Screen Savers"
cp "$SCR" "$work/Screen Savers/CINDREL.SCR"
wine "$work/Screen Savers/CINDREL.SCR" /a >"$work/scr.log" 2>&1 &
scr_pid=$!
started+=("$scr_pid")
wait_window "Cindrel Setup"
xdotool key Return
expect_exit "/a from a quoted path"
pass "/a after a quoted program name shows the message box"
