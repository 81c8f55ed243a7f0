#!/usr/bin/env bash
# The registry store behind the dialog's OK: all three values land together,
# and a write the registry refuses is said in a message box titled "Cindrel
# Setup" over the dialog, which stays open; Return closes the message, Esc
# the dialog, and nothing is stored.
source "$(dirname "$0")/lib.sh" "$@"
start_session

clear_settings
start_scr /c
wait_window "Cindrel Setup"
xdotool key Tab space   # CrazyBall off
xdotool key Tab Tab Tab Tab
xdotool type 6
xdotool key Return
expect_exit "OK"
[[ "$(setting vbCheck ColorA) $(setting vbCheck ColorB) $(setting vbCheck ColorE)" == "1 0 6" ]] ||
    fail "OK stored ColorA=$(setting vbCheck ColorA) ColorB=$(setting vbCheck ColorB) ColorE=$(setting vbCheck ColorE)"
pass "OK stores ColorA=1 ColorB=0 ColorE=6 together"

# A lasting Startup key cannot be made under a volatile vbCheck key.
clear_settings
win "$TOOLS/volatile_key.exe" 'Software\vbCheck' >/dev/null || fail "could not make a volatile key to refuse the write"
start_scr /c
wait_window "Cindrel Setup"
xdotool key Return
wait_window "Cindrel Setup" 2
pass "a refused write brings a message over the dialog"
xdotool key Return
# shellcheck disable=SC2016  # expanded afresh on each try, by eval
wait_for 400 eval '(($(windows "Cindrel Setup") == 1))' || fail "the message did not close, or the dialog did"
wait_window "Cindrel Setup"
xdotool key Escape
expect_exit "Esc after the refused write"
[[ $(setting vbCheck ColorE) == missing ]] || fail "the refused write stored ColorE=$(setting vbCheck ColorE)"
pass "after the message the dialog stays open; Esc ends it; nothing stored"
clear_settings
