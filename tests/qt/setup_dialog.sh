#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# cindrel /c on Xvfb, driven by real keys from xdotool: the settings dialog
# centred at the size of its table, Tab order and typing, Enter for OK, a
# letter on OK, Space on OK and on Cancel, Esc for Cancel, the About access
# key, and the two information dialogs that Esc leaves open; the speed box's
# table of typed keys that the Wine test shares (tests/shell/speed_keys.tsv).
# The INI files are checked afterwards. Without XDG_RUNTIME_DIR the dialog
# says nothing of it.
source "$(dirname "$0")/../x11/lib.sh" "$@"

start_xvfb
# Keep the pointer off the dialogs: keys must reach them by the input focus alone.
xdotool mousemove 1 1

ini() { tr '\n' ' ' <"$XDG_CONFIG_HOME/cindrel/$1.ini" 2>/dev/null || true; }
fresh_store() { rm -rf "$XDG_CONFIG_HOME/cindrel"; }

# At 96 DPI: 5910 x 3765 twips is 394 x 251 pixels, centred on 1024 x 768
# (twips 4725, 3877 from integer division).
start_cindrel /c
expect_window "Cindrel Setup"
[[ $(geometry "Cindrel Setup") == "315 258 394 251" ]] || fail "setup dialog at $(geometry "Cindrel Setup")"
# SensyBall off; Tab to the speed box (which selects its text); "12" is too big and becomes 1;
# select it all again and type 7; Enter presses OK.
xdotool key space Tab Tab Tab Tab Tab
xdotool type 12
xdotool key Home shift+End
xdotool type 7
xdotool key Return
wait_exit 5
[[ $status == 0 ]] || fail "after Enter: status $status"
[[ $(ini vbCheck) == "[Startup] ColorA=0 ColorB=1 ColorE=7 " ]] || fail "OK stored: $(ini vbCheck)"
[[ $(ini Cindrel) == "" ]] || fail "OK also stored: $(ini Cindrel)"
pass "Tab, typing and Enter store ColorA=0 ColorB=1 ColorE=7"

fresh_store
start_cindrel /c
expect_window "Cindrel Setup"
xdotool key Tab Tab Tab x   # a letter typed on OK
wait_exit 5
[[ $status == 0 ]] || fail "after a letter on OK: status $status"
[[ $(ini Cindrel) == "[Startup] Crazy=1 Sensy=1 " ]] || fail "a letter on OK stored: $(ini Cindrel)"
[[ $(ini vbCheck) == "" ]] || fail "a letter on OK also stored: $(ini vbCheck)"
pass "a letter on OK stores only Crazy and Sensy"

# Space presses the focused button: on OK the settings are stored, as by a
# click, and not the secondary pair; on Cancel nothing is.
fresh_store
start_cindrel /c
expect_window "Cindrel Setup"
xdotool key space Tab Tab Tab Tab Tab   # SensyBall off; to the speed box
xdotool type 6
xdotool key shift+Tab shift+Tab space  # back over About to OK
wait_exit 5
[[ $status == 0 ]] || fail "after Space on OK: status $status"
[[ $(ini vbCheck) == "[Startup] ColorA=0 ColorB=1 ColorE=6 " ]] || fail "Space on OK stored: $(ini vbCheck)"
[[ $(ini Cindrel) == "" ]] || fail "Space on OK also stored: $(ini Cindrel)"
fresh_store
start_cindrel /c
expect_window "Cindrel Setup"
xdotool key space Tab Tab space   # SensyBall off; Space on Cancel
wait_exit 5
[[ $status == 0 ]] || fail "after Space on Cancel: status $status"
[[ -z $(ini vbCheck)$(ini Cindrel) ]] || fail "Space on Cancel stored: $(ini vbCheck) $(ini Cindrel)"
pass "Space on OK stores ColorA=0 ColorB=1 ColorE=6 and nothing else; Space on Cancel stores nothing"

fresh_store
start_cindrel /c
expect_window "Cindrel Setup"
xdotool key alt+a
expect_window "About Cindrel"
# 6615 x 4365 twips at 4372, 3577.
[[ $(geometry "About Cindrel") == "291 238 441 291" ]] || fail "About at $(geometry "About Cindrel")"
xdotool key Escape
sleep 0.3
shown "About Cindrel" || fail "Esc closed the About dialog"
xdotool key Tab Return   # TechTalk
expect_window "Technical Information"
[[ $("$PROBE" cursor || true) == "cursor visible" ]] || fail "in Technical Information: $("$PROBE" cursor)"
xdotool key Escape
sleep 0.3
shown "Technical Information" || fail "Esc closed the Technical Information dialog"
xdotool key Return       # its OK
wait_for 100 gone "Technical Information" || fail "Enter left Technical Information open"
wait_for 200 has_focus "About Cindrel" || fail "the focus did not come back to the About dialog"
xdotool key Tab Return   # back on TechTalk; Tab to OK
wait_for 100 gone "About Cindrel" || fail "OK left the About dialog open"
shown "Cindrel Setup" || fail "the settings dialog closed with the About dialog"
wait_for 200 has_focus "Cindrel Setup" || fail "the focus did not come back to the settings dialog"
xdotool key Escape
wait_exit 5
[[ $status == 0 ]] || fail "after Esc: status $status"
[[ -z $(ini vbCheck)$(ini Cindrel) ]] || fail "Esc stored: $(ini vbCheck) $(ini Cindrel)"
[[ $("$PROBE" cursor || true) == "cursor visible" ]] || fail "afterwards: $("$PROBE" cursor)"
pass "Alt+A opens About, TechTalk opens Technical Information, Esc leaves both open and cancels the setup"

# Started where the session has no XDG_RUNTIME_DIR (su, ssh): the dialog as
# ever, and nothing of Qt's on standard error about the missing folder.
fresh_store
env -u XDG_RUNTIME_DIR "$CINDREL" /c >"$work/cindrel.log" 2>&1 &
cindrel_pid=$!
started+=("$cindrel_pid")
expect_window "Cindrel Setup"
wait_for 200 has_focus "Cindrel Setup" || fail "without XDG_RUNTIME_DIR: the dialog has no focus"
xdotool key Escape
wait_exit 5
[[ $status == 0 ]] || fail "without XDG_RUNTIME_DIR: status $status"
[[ ! -s $work/cindrel.log ]] || fail "without XDG_RUNTIME_DIR it says: $(cat "$work/cindrel.log")"
pass "without XDG_RUNTIME_DIR, /c shows the dialog and says nothing"

# The speed box after its fall back to "1", from the table both builds share:
# each row's keys typed into it, Enter, and ColorE as the row says.
while IFS=$'\t' read -r -u 3 keys stored; do
    [[ -z $keys || $keys == \#* ]] && continue
    fresh_store
    start_cindrel /c
    expect_window "Cindrel Setup"
    xdotool key Tab Tab Tab Tab Tab
    xdotool type "$keys"
    xdotool key Return
    wait_exit 5
    [[ $status == 0 ]] || fail "after '$keys' and Enter: status $status"
    [[ $(ini vbCheck) == "[Startup] ColorA=1 ColorB=1 ColorE=$stored " ]] ||
        fail "'$keys' typed into the speed box stored $(ini vbCheck), not ColorE=$stored"
done 3<"$(dirname "$0")/../shell/speed_keys.tsv"
pass "the speed box stores what tests/shell/speed_keys.tsv says for each row of keys"
