#!/usr/bin/env bash
# The three dialogs under Windows High Contrast, Black and White, as the
# screen shows them under Wine: every text (label, button, text box) at least
# 4.5:1 against its background (WCAG relative luminance), and every colour
# the scheme's: labels in the window text on the button face, buttons in the
# button text, the speed box in the window text on the window colour. With the
# dialog open, High Contrast turned off brings the tables' colours back (the
# title's green) and turned on again the scheme's. Without High Contrast but
# with the scheme's colours, labels and frames keep the tables' colours and
# the classic black text. The scheme is set by tests/wine/helper/high_contrast
# (SPI_SETHIGHCONTRAST, and the user's registry, which a test build reads as
# Wine's SystemParametersInfo does not say it); the prefix's colours are put
# back afterwards.
source "$(dirname "$0")/lib.sh" "$@"
CONTRAST=${4:?the form_contrast tool}
LAYOUT=${5:?the form_layout tool}
HIGH=$TOOLS/high_contrast.exe
FORM_PROBE=$TOOLS/form_probe.exe
[[ -f $HIGH ]] || fail "$HIGH is missing: it is built with $SCR"
start_session

# The prefix is shared by the Wine tests: its colours and High Contrast as they were, whatever happens.
keys=('HKCU\Control Panel\Colors' 'HKCU\Control Panel\Accessibility\HighContrast')
for i in "${!keys[@]}"; do
    win reg export "${keys[$i]}" "$(winepath -w "$work/key$i.reg")" /y >/dev/null 2>&1 || rm -f "$work/key$i.reg"
done
restore_scheme() {
    local i
    for i in "${!keys[@]}"; do
        win reg delete "${keys[$i]}" /f >/dev/null 2>&1 || true
        if [[ -f $work/key$i.reg ]]; then win reg import "$(winepath -w "$work/key$i.reg")" >/dev/null 2>&1 || true; fi
    done
}
trap 'restore_scheme; cleanup' EXIT

# client FORM TITLE: $work/FORM.png, the inner area of the shown window.
client() {
    local place x y w h
    place=$(win "$FORM_PROBE" place "$2" | tr -d '\r')
    read -r x y < <(sed -n 's/^inner //p' <<<"$place") || fail "the probe places no '$2': $place"
    read -r _ w h < <("$LAYOUT" "$1" 96 | head -1)
    import -window root -crop "${w}x$h+$x+$y" +repage "$work/$1.png"
}
# colour_of NAME: the scheme's colour of that element, as the helper printed it.
colour_of() { sed -n "s/^$1 //p" "$work/scheme.txt"; }
# measure FORM TITLE: every text readable, in the scheme's colours.
measure() {
    local name text back want
    client "$1" "$2"
    "$CONTRAST" --system "$1" 96 "$work/$1.png" >"$work/$1.txt" ||
        fail "$scheme: '$2' has a text below 4.5:1: $(cat "$work/$1.txt")"
    while read -r name _ text back; do
        case $name in
            txt*) want="$(colour_of WindowText) $(colour_of Window)" ;;
            cmd*) want="$(colour_of ButtonText) $(colour_of ButtonFace)" ;;
            *) want="$(colour_of WindowText) $(colour_of ButtonFace)" ;;
        esac
        [[ "$text $back" == "$want" ]] || fail "$scheme: '$2' shows $name in $text on $back, not the scheme's $want"
    done <"$work/$1.txt"
}
# title_back: the colour most of lblIntro1 (the setup dialog's title) shows now.
title_back() {
    client frmCindrelSetup "Cindrel Setup"
    convert "$work/frmCindrelSetup.png" -crop 290x20+48+13 +repage -format '%c' histogram:info: |
        sort -rn | head -1 | grep -o '#[0-9A-F]\{6\}' | tr 'A-F' 'a-f'
}
title_is() { [[ $(title_back) == "$1" ]]; }

for scheme in black white; do
    clear_settings
    win "$HIGH" "$scheme" | tr -d '\r' >"$work/scheme.txt" || fail "the helper could not switch High Contrast $scheme on"
    start_scr /c
    wait_window "Cindrel Setup"
    wait_for 100 title_is "$(colour_of ButtonFace)" || fail "$scheme: the setup dialog's title stands on $(title_back)"
    measure frmCindrelSetup "Cindrel Setup"
    xdotool key alt+a
    wait_window "About Cindrel"
    measure frmAbout "About Cindrel"
    xdotool key Tab Return
    wait_window "Technical Information"
    measure frmTech "Technical Information"
    xdotool key Return
    wait_for 400 gone "Technical Information" || fail "$scheme: Technical Information did not close"
    wait_window "About Cindrel"
    xdotool key Tab Return
    wait_for 400 gone "About Cindrel" || fail "$scheme: About did not close"
    wait_window "Cindrel Setup"
    pass "High Contrast $scheme: every text of the three dialogs readable, in the scheme's colours (the least: $(cat "$work"/frm*.txt | sort -k2 -n | head -1))"

    # Switched while the dialog is open: the tables' colours and back.
    win "$HIGH" off >/dev/null || fail "the helper could not switch High Contrast off"
    wait_for 100 title_is "#00ff00" || fail "$scheme off while open: the title stands on $(title_back)"
    "$CONTRAST" frmCindrelSetup 96 "$work/frmCindrelSetup.png" >"$work/off.txt" ||
        fail "$scheme colours without High Contrast: a text below 4.5:1: $(cat "$work/off.txt")"
    grep -q '^lblSensy [0-9.]* #000000 ' "$work/off.txt" || fail "without High Contrast, lblSensy: $(grep lblSensy "$work/off.txt")"
    win "$HIGH" "$scheme" >/dev/null || fail "the helper could not switch High Contrast $scheme on again"
    wait_for 100 title_is "$(colour_of ButtonFace)" || fail "$scheme on again while open: the title stands on $(title_back)"
    xdotool key Escape
    expect_exit "Esc under High Contrast $scheme"
    pass "High Contrast $scheme switched off and on while the dialog is open: the tables' colours, with black labels, then the scheme's"
done
win "$HIGH" off >/dev/null || true
