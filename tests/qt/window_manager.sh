#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# cindrel /c under window managers from Debian, on Xvfb: the title-bar
# functions each form asks for (Motif hints) and what the window manager then
# allows (_NET_WM_ALLOWED_ACTIONS): the fixed-size forms are offered neither
# maximise nor resize; the ball as every form's window icon; a minimise the
# window manager does anyway left as it is (a maximise of the resizable
# Technical Information dialog by a double click on its title bar undone);
# the window manager's close (Alt+F4, wmctrl -c) doing what the form's own
# button does, Cancel on the setup dialog; a click into the speed box followed
# by a digit storing that digit; before them, the one line on standard error
# when no font of the dialogs' width is installed.
#
# fluxbox follows the Motif functions, so there the setup dialog is offered
# no close, minimise or maximise. openbox keeps close and minimise on every
# window with a title bar whatever the client asks; both keep maximise on
# every resizable window. Where they decide, only what they let a client
# decide is checked.
source "$(dirname "$0")/../x11/lib.sh" "$@"
ICON=${3:?usage: window_manager.sh cindrel x11_probe window_icon}

start_xvfb
xdotool mousemove 1 1
export HOME=$work/home
mkdir -p "$HOME"

window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_focus() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$(window_of "$1")" ]]; }
expect_window() {
    wait_for 200 shown "$1" || fail "no window titled '$1': $(cat "$work/cindrel.log")"
    wait_for 200 has_focus "$1" || fail "'$1' never got the keyboard focus"
    wait_for 200 managed "$1" || fail "the window manager set no allowed actions on '$1'"
}
allowed() { xprop -id "$(window_of "$1")" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed 's/.*= //'; }
managed() { [[ $(allowed "$1") == *_NET_WM_ACTION_MOVE* ]]; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: *//p'; }
normal() { [[ $(wm_state "$1") == Normal && -n $(window_of "$title") ]]; }
# running_wm NAME: the window manager that says it runs is that one.
running_wm() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [[ -n $check ]] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -i "\"$1\"" >/dev/null
}
# motif_functions TITLE: the functions word of its Motif hints, when the hints say they hold it.
motif_functions() {
    local words
    read -ra words < <(xprop -id "$(window_of "$1")" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
    (( words[0] & 1 )) || { echo none; return; }
    echo $(( words[1] ))
}
size_of() { xwininfo -id "$1" | sed -n 's/.*Width: *//p; s/.*Height: *//p' | paste -sd x; }
measures() { [[ $(size_of "$1") == "$2" ]]; }
place_of() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left [XY]: *//p' | paste -sd ' '; }
in_state() { [[ $(wm_state "$1") == "$2" ]]; }
placed_at() { [[ $(place_of "$1") == "$2" ]]; }
ini() { tr '\n' ' ' <"$XDG_CONFIG_HOME/cindrel/$1.ini" 2>/dev/null || true; }

# check_form WM TITLE: Motif functions, allowed actions and icon of a shown form.
check_form() {
    local wm=$1 title=$2 actions functions
    functions=$(motif_functions "$title")
    actions=$(allowed "$title")
    # Motif functions: 8 minimise, 16 maximise, 32 close; asked only as the table says.
    [[ $functions != none ]] || fail "'$title' asks for every function"
    (( (functions & 24) == 0 )) || fail "'$title' asks for minimise or maximise ($functions)"
    if [[ $title == "About Cindrel" ]]; then
        (( functions & 32 )) || fail "About does not ask for its close box ($functions)"
        [[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "$wm: About has no close: $actions"
    else
        (( (functions & 32) == 0 )) || fail "'$title' asks for a close box ($functions)"
    fi
    # A fixed-size form says so (its minimum size is its maximum): neither
    # window manager offers to maximise or resize it. Both let a resizable
    # window be maximised, whatever it asks.
    if [[ $title != "Technical Information" ]]; then
        [[ $actions != *MAXIMIZE* && $actions != *_NET_WM_ACTION_RESIZE* ]] || fail "$wm: '$title' allows $actions"
        local hints
        hints=$(xprop -id "$(window_of "$title")" WM_NORMAL_HINTS)
        [[ $(sed -n 's/.*minimum size: *//p' <<<"$hints") == "$(sed -n 's/.*maximum size: *//p' <<<"$hints")" &&
           $hints == *"minimum size:"* ]] || fail "'$title' does not say it has a fixed size: $hints"
    fi
    if [[ $wm == fluxbox ]]; then
        [[ $actions != *MINIMIZE* ]] || fail "$wm: '$title' allows $actions"
        [[ $title == "About Cindrel" || $actions != *_NET_WM_ACTION_CLOSE* ]] || fail "$wm: '$title' allows $actions"
    fi
    local icon
    icon=$("$ICON" "$(window_of "$title")") || fail "$wm: the icon of '$title': $icon"
    # Minimised (as the window manager's button would), it stays so until the
    # user brings it back: the program does not fight the window manager.
    local id place
    id=$(window_of "$title")
    place=$(place_of "$id")
    xdotool windowminimize "$id"
    wait_for 100 in_state "$id" Iconic || fail "$wm: '$title' was not minimised"
    sleep 0.5
    [[ $(wm_state "$id") == Iconic ]] || fail "$wm: '$title' undid a minimise: $(wm_state "$id")"
    xdotool windowactivate "$id" 2>/dev/null || xdotool windowmap "$id"
    wait_for 100 normal "$id" || fail "$wm: '$title' did not come back: $(wm_state "$id")"
    # Back where it was: the window manager has finished bringing it back.
    wait_for 200 placed_at "$id" "$place" ||
        fail "$wm: '$title' came back at $(place_of "$id"), not at $place"
    wait_for 200 has_focus "$title" || fail "$wm: '$title' came back without the focus"
    pass "$wm: '$title' asks for functions $functions, is allowed ${actions//_NET_WM_ACTION_/}, its icon is the ball"
}

# First, with no window manager yet (one that has gone leaves its root
# properties behind, and Qt would ask it for the focus).
# Only DejaVu, whose letters are wider: one line naming the package.
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>$work/fontcache</cachedir></fontconfig>
CONF
FONTCONFIG_FILE=$work/fonts.conf start_cindrel /c
wait_for 200 shown "Cindrel Setup" || fail "no setup dialog with DejaVu alone: $(cat "$work/cindrel.log")"
wait_for 200 has_focus "Cindrel Setup" || fail "with DejaVu alone the setup dialog never got the focus"
xdotool key Escape
wait_exit 5
{ [[ $(grep -c . "$work/cindrel.log") == 1 ]] && grep -q "install fonts-liberation" "$work/cindrel.log"; } ||
    fail "with DejaVu alone the program said: $(cat "$work/cindrel.log")"
pass "with no face of the dialogs' width, one line: $(cat "$work/cindrel.log")"

for wm in openbox fluxbox; do
    "$wm" >"$work/$wm.log" 2>&1 &
    wm_pid=$!
    started+=("$wm_pid")
    wait_for 200 running_wm "$wm" || fail "$wm did not start: $(cat "$work/$wm.log")"
    rm -rf "$XDG_CONFIG_HOME/cindrel"

    start_cindrel /c
    expect_window "Cindrel Setup"
    check_form $wm "Cindrel Setup"
    xdotool key alt+a
    expect_window "About Cindrel"
    check_form $wm "About Cindrel"
    xdotool key Tab Return
    expect_window "Technical Information"
    check_form $wm "Technical Information"
    # Both maximise on a double click in the title bar, though the form has no
    # maximise button and asks for none; it comes back to its size.
    tech=$(window_of "Technical Information")
    x=$(xwininfo -id "$tech" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$tech" | sed -n 's/.*Absolute upper-left Y: *//p')
    xdotool mousemove $((x + 100)) $((y - 8)) click --repeat 2 --delay 80 1
    sleep 0.5
    wait_for 100 measures "$tech" 442x173 ||
        fail "$wm: Technical Information measures $(size_of "$tech") after a double click on its title bar"
    xdotool mousemove 1 1
    # The window manager closes the window with the focus: wait until the
    # maximise undone has given it back.
    wait_for 200 has_focus "Technical Information" || fail "$wm: Technical Information lost the focus to $(xdotool getwindowfocus getwindowname 2>&1), size $(size_of "$tech"), state $(wm_state "$tech")"
    # The window manager's close, though the form draws none: what its OK does.
    xdotool key alt+F4
    wait_for 100 gone "Technical Information" || fail "$wm: Alt+F4 left Technical Information open"
    wait_for 200 has_focus "About Cindrel" || fail "$wm: the focus did not come back to About"
    xdotool key alt+F4
    wait_for 100 gone "About Cindrel" || fail "$wm: Alt+F4 left About open"
    wait_for 200 has_focus "Cindrel Setup" || fail "$wm: the focus did not come back to the setup dialog"
    pass "$wm: Alt+F4 closes Technical Information and About as their OK buttons do"

    # txtSpeed: 645, 2010 twips inside the form, 405 x 285: at 96 DPI from 43, 134, 27 x 19 pixels.
    xdotool mousemove --window "$(window_of "Cindrel Setup")" 50 143 click 1
    xdotool type 5
    xdotool key Return
    wait_exit 5
    [[ $status == 0 ]] || fail "$wm: after a click, 5 and Enter: status $status"
    [[ $(ini vbCheck) == "[Startup] ColorA=1 ColorB=1 ColorE=5 " ]] || fail "$wm: a click and 5 stored $(ini vbCheck)"
    pass "$wm: a click into the speed box and 5 store ColorE=5"
    grep -q "fonts-liberation" "$work/cindrel.log" && fail "a font warning with the fonts installed: $(cat "$work/cindrel.log")"

    # The window manager's close on the setup dialog is its Cancel: after a
    # change, the dialog ends and nothing is stored.
    rm -rf "$XDG_CONFIG_HOME/cindrel"
    start_cindrel /c
    expect_window "Cindrel Setup"
    xdotool key space   # SensyBall off
    wmctrl -c "Cindrel Setup"
    wait_exit 5
    [[ $status == 0 ]] || fail "$wm: after wmctrl -c: status $status"
    [[ -z $(ini vbCheck)$(ini Cindrel) ]] || fail "$wm: wmctrl -c stored $(ini vbCheck) $(ini Cindrel)"
    pass "$wm: wmctrl -c ends the setup dialog as Cancel does, storing nothing"

    end "$wm_pid"
done
pass "no font warning while a face of the dialogs' width is installed"
