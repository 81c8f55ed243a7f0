#!/usr/bin/env bash
# /c: the settings dialog "Cindrel Setup" opens with the focus on the SensyBall
# box. A speed typed into the speed box (five Tabs away) and Enter store
# "ColorE" exactly as typed, and so do the rows of keys in the table that the
# Linux test shares (tests/shell/speed_keys.tsv); clearing both boxes warns; Cancel (Esc) stores
# nothing; a letter typed on OK stores the secondary pair only; Space on a
# focused OK is its click and stores the settings, on a focused Cancel it
# stores nothing; Alt+F4 (the system's close) cancels. About opens "About
# Cindrel", TechTalk "Technical Information": there Esc does nothing, Enter
# presses the focused button, and Alt+F4 does what each form's OK does.
# Screen-saver activation stays as found.
source "$(dirname "$0")/lib.sh" "$@"
start_session

# open_setup ACTIVATION: clean settings, activation as given, the dialog up.
open_setup() {
    clear_settings
    set_active "$1"
    start_scr /c
    wait_window "Cindrel Setup"
}
# expect_closed FOUND WHAT: the dialog is gone, the process ended, activation as found.
expect_closed() {
    expect_exit "$2"
    gone "Cindrel Setup" || fail "$2: the dialog is still shown"
    expect_active "$1" "after /c, $2"
}

open_setup 1
xdotool key Tab Tab Tab Tab Tab
xdotool type 5x
xdotool key Return
expect_closed 1 "a speed and Enter"
[[ $(setting vbCheck ColorE) == 5x ]] || fail "ColorE is \"$(setting vbCheck ColorE)\", not 5x as typed"
[[ $(setting vbCheck ColorA) == 1 && $(setting vbCheck ColorB) == 1 ]] || fail "ColorA and ColorB are not both 1"
[[ $(setting Cindrel Crazy) == missing ]] || fail "Enter stored the secondary settings"
pass "speed 5x and Enter store ColorE=5x (ColorA=1, ColorB=1), activation 1 as found"

open_setup 0
xdotool key space
xdotool key Tab space
wait_window "Cindrel Setup" 2
pass "clearing both boxes shows the warning"
xdotool key Return
# shellcheck disable=SC2016  # expanded afresh on each try, by eval
wait_for 400 eval '(($(windows "Cindrel Setup") == 1))' || fail "the warning did not close"
xdotool key Escape
expect_closed 0 "Esc after the warning"
[[ $(setting vbCheck ColorA) == missing && $(setting vbCheck ColorE) == missing ]] ||
    fail "Cancel stored ColorA=$(setting vbCheck ColorA) ColorE=$(setting vbCheck ColorE)"
pass "Cancel (Esc) stores nothing, activation 0 as found"

open_setup 1
xdotool key space
xdotool key Tab Tab Tab
xdotool type q
expect_closed 1 "a letter on OK"
[[ $(setting Cindrel Sensy) == 0 && $(setting Cindrel Crazy) == 1 ]] ||
    fail "the letter stored Sensy=$(setting Cindrel Sensy) Crazy=$(setting Cindrel Crazy)"
[[ $(setting vbCheck ColorA) == missing ]] || fail "the letter stored the primary settings"
pass "a letter typed on OK stores Sensy=0, Crazy=1 and nothing else"

# Space on the focused OK presses it: the settings are stored, as by a click.
open_setup 1
xdotool key space
xdotool key Tab Tab Tab Tab Tab
xdotool type 6
xdotool key shift+Tab shift+Tab space
expect_closed 1 "Space on OK"
[[ $(setting vbCheck ColorA) == 0 && $(setting vbCheck ColorB) == 1 && $(setting vbCheck ColorE) == 6 ]] ||
    fail "Space on OK stored ColorA=$(setting vbCheck ColorA) ColorB=$(setting vbCheck ColorB) ColorE=$(setting vbCheck ColorE)"
[[ $(setting Cindrel Crazy) == missing ]] || fail "Space on OK stored the secondary settings"
pass "Space on a focused OK stores ColorA=0 ColorB=1 ColorE=6, and not the secondary pair"

# Space on the focused Cancel, and the system's close (Alt+F4), store nothing.
for leave in "Tab Tab space" "alt+F4"; do
    open_setup 1
    xdotool key space
    read -ra keys <<<"$leave"
    xdotool key "${keys[@]}"
    expect_closed 1 "$leave after a change"
    [[ $(setting vbCheck ColorA) == missing && $(setting Cindrel Sensy) == missing ]] ||
        fail "$leave stored ColorA=$(setting vbCheck ColorA) Sensy=$(setting Cindrel Sensy)"
done
pass "Space on a focused Cancel and Alt+F4 close the dialog and store nothing"

open_setup 0
xdotool key alt+a
wait_window "About Cindrel"
xdotool key Tab Return
wait_window "Technical Information"
xdotool key Escape
sleep 0.5
shown "Technical Information" || fail "Esc closed the Technical Information dialog"
xdotool key Return
wait_for 400 gone "Technical Information" || fail "Enter did not close the Technical Information dialog"
shown "About Cindrel" || fail "the About dialog closed with the Technical Information one"
# Without a close box it still has the system's close, which does what its OK does.
wait_window "About Cindrel"
xdotool key Return   # TechTalk keeps the focus
wait_window "Technical Information"
xdotool key alt+F4
wait_for 400 gone "Technical Information" || fail "Alt+F4 did not close the Technical Information dialog"
shown "About Cindrel" || fail "the About dialog closed with the Technical Information one, by Alt+F4"
xdotool key Escape
sleep 0.5
shown "About Cindrel" || fail "Esc closed the About dialog"
# Its control box closes it (Alt+F4 asks the same as its close box).
xdotool key alt+F4
wait_for 400 gone "About Cindrel" || fail "Alt+F4 did not close the About dialog"
xdotool key Escape
expect_closed 0 "Esc after About"
[[ $(setting vbCheck ColorA) == missing ]] || fail "the About round stored settings"
pass "About, TechTalk, Esc ignored in both, Enter on the focused button, Alt+F4 closes each as its OK does"

# The speed box after its fall back to "1", from the table both builds share:
# each row's keys typed into it, Enter, and ColorE as the row says.
while IFS=$'\t' read -r -u 3 keys stored; do
    [[ -z $keys || $keys == \#* ]] && continue
    open_setup 1
    xdotool key Tab Tab Tab Tab Tab
    xdotool type "$keys"
    xdotool key Return
    expect_closed 1 "'$keys' and Enter"
    [[ $(setting vbCheck ColorE) == "$stored" ]] ||
        fail "'$keys' typed into the speed box stored ColorE=$(setting vbCheck ColorE), not $stored"
done 3<"$(dirname "$0")/../shell/speed_keys.tsv"
pass "the speed box stores what tests/shell/speed_keys.tsv says for each row of keys"

# Tab order round the dialog; a speed above 9 falls back to 1 while typing;
# Enter on OK stores, as OK's own click.
clear_settings
store_setting ColorE 5
set_active 1
start_scr /c
wait_window "Cindrel Setup"
xdotool key shift+Tab
xdotool type 12
xdotool key Tab Tab Tab Tab Return
expect_closed 1 "Enter on OK"
[[ $(setting vbCheck ColorE) == 1 ]] || fail "12 typed over a stored 5 left ColorE=$(setting vbCheck ColorE)"
pass "Shift+Tab from the SensyBall box reaches the speed box; 12 becomes 1; four Tabs on, Enter on OK stores"

# No argument at all: Windows' Configure command. The dialog opens as for /c,
# and OK stores.
clear_settings
set_active 1
start_scr
wait_window "Cindrel Setup"
xdotool key Tab Tab Tab Tab Tab
xdotool type 4
xdotool key Return
expect_closed 1 "no argument, a speed and Enter"
[[ $(setting vbCheck ColorE) == 4 && $(setting vbCheck ColorA) == 1 ]] ||
    fail "no argument and OK stored ColorE=$(setting vbCheck ColorE) ColorA=$(setting vbCheck ColorA)"
pass "no argument opens the settings dialog, and OK stores ColorE=4"

# /c:HWND and /c HWND: that window owns the dialog and is disabled while it
# is open, enabled again once it has closed. A handle of no window gives an
# unowned dialog.
FORM_PROBE=$TOOLS/form_probe.exe
wine "$FORM_PROBE" caller >"$work/caller.out" 2>/dev/null &
started+=("$!")
wait_for 400 grep -q '^[0-9][0-9]*' "$work/caller.out" || fail "the caller window did not come up"
caller=$(head -1 "$work/caller.out" | tr -d '\r')
owner_state() { win "$FORM_PROBE" owner "Cindrel Setup" "$caller" | tr -d '\r'; }
for switch in "/c:$caller" "/c $caller" "/C:$caller"; do
    clear_settings
    # shellcheck disable=SC2086  # "/c HWND" as two words, as Windows writes it
    start_scr $switch
    wait_window "Cindrel Setup"
    [[ $(owner_state) == "disabled owns" ]] || fail "$switch: the caller is \"$(owner_state)\""
    xdotool key alt+a
    wait_window "About Cindrel"
    [[ $(owner_state) == "disabled owns" ]] || fail "$switch, with About open: the caller is \"$(owner_state)\""
    xdotool key Return
    wait_for 400 gone "About Cindrel" || fail "$switch: About did not close"
    wait_window "Cindrel Setup"
    xdotool key Escape
    expect_exit "$switch and Esc"
    [[ $(owner_state) == "enabled none" ]] || fail "$switch: after the dialog the caller is \"$(owner_state)\""
    pass "$switch: the caller owns the dialog, is disabled while it is open and enabled after"
done
clear_settings
start_scr /c:1234567
wait_window "Cindrel Setup"
[[ $(owner_state) == "enabled other" ]] || fail "/c with a handle of no window: the caller is \"$(owner_state)\""
xdotool key Escape
expect_exit "/c:1234567 and Esc"
pass "/c with a handle of no window opens an unowned dialog"

# The forms where their tables put them at the screen's 96 DPI, and again
# after a WM_DPICHANGED to 144 DPI: 591 x 377 inside, each control re-laid,
# and the title's letters (red on the green lblIntro1, id 100) half as tall
# again, in a font made for the new resolution.
LAYOUT=${4:?the form_layout tool}
start_scr /c
wait_window "Cindrel Setup"
# title_height: the height of the red letters in lblIntro1 on the screen now.
title_height() {
    local x="" y="" lx="" ly="" lw="" lh="" place
    place=$(win "$FORM_PROBE" place "Cindrel Setup" | tr -d '\r')
    read -r x y < <(sed -n 's/^inner //p' <<<"$place") || fail "the probe places no setup dialog: $place"
    read -r _ lx ly lw lh < <(grep '^100 ' "$work/shown.txt") || fail "no lblIntro1 in the layout: $(cat "$work/shown.txt")"
    import -window root "$work/title.png"
    convert "$work/title.png" -crop "${lw}x$lh+$((x + lx))+$((y + ly))" +repage -fill black +opaque red -trim \
        -format '%h' info:
}
title_grown() { title[144]=$(title_height) && ((title[144] * 10 >= title[96] * 14)); }
for dpi in 96 144; do
    if [[ $dpi == 96 ]]; then
        win "$FORM_PROBE" layout "Cindrel Setup" | tr -d '\r' >"$work/shown.txt"
    else
        win "$FORM_PROBE" layout "Cindrel Setup" 144 | tr -d '\r' >"$work/shown.txt"
    fi
    "$LAYOUT" frmCindrelSetup "$dpi" >"$work/expected.txt"
    diff "$work/expected.txt" "$work/shown.txt" >"$work/layout.diff" ||
        fail "at $dpi DPI the setup dialog's layout differs (expected, shown): $(cat "$work/layout.diff")"
    # At 144 DPI the letters are measured once the dialog has repainted in the new font.
    if [[ $dpi == 96 ]]; then title[96]=$(title_height); else wait_for 40 title_grown || true; fi
done
[[ $(head -1 "$work/shown.txt") == "client 591 377" ]] || fail "at 144 DPI: $(head -1 "$work/shown.txt")"
(( title[96] >= 8 && title[144] * 10 >= title[96] * 14 )) ||
    fail "the title's letters are ${title[96]} pixels tall at 96 DPI and ${title[144]} at 144"
xdotool key Escape
expect_exit "Esc after the DPI change"
pass "the setup dialog as its table says at 96 DPI, and at 144 DPI after WM_DPICHANGED (591 x 377, letters ${title[96]} then ${title[144]} pixels tall)"
