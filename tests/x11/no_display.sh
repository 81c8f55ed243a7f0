#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Without an X display the program says so in one line and fails, instead of
# aborting inside Qt.
source "$(dirname "$0")/lib.sh" "$@"

# Outside text in a line is cut to 60 characters, so a line stays a line.
long=$(printf 'x%.0s' {1..5030})
short_line() { (($(wc -L <"$1") <= 300)); }

# display setting | what the line says
cases=("unset|^cindrel: no display: neither WAYLAND_DISPLAY nor DISPLAY is set" ":not-a-display|cannot open display"
       ":$long|cannot open display")
for case in "${cases[@]}"; do
    IFS='|' read -r display says <<<"$case"
    status=0
    if [[ $display == unset ]]; then
        env -u DISPLAY timeout 10 "$CINDREL" /s >"$work/out" 2>"$work/err" || status=$?
    else
        DISPLAY=$display timeout 10 "$CINDREL" /s >"$work/out" 2>"$work/err" || status=$?
    fi
    ((status != 0 && status < 124)) || fail "DISPLAY $display: status $status"
    [[ $(wc -l <"$work/err") == 1 && ! -s "$work/out" ]] || fail "DISPLAY $display: output $(cat "$work/out" "$work/err")"
    grep -q "$says" "$work/err" || fail "DISPLAY $display: says $(cat "$work/err")"
    short_line "$work/err" || fail "DISPLAY ${display:0:20}...: a line of $(wc -L <"$work/err") characters"
    pass "DISPLAY ${display:0:20}: status $status, '$(cat "$work/err")'"
done

# A switch that does nothing needs no display: it ends at once, quietly.
for switch in "/p 123" "-s"; do
    status=0
    # shellcheck disable=SC2086  # "/p 123" is two arguments, as a shell passes it
    env -u DISPLAY timeout 10 "$CINDREL" $switch >"$work/out" 2>"$work/err" || status=$?
    { ((status == 0)) && [[ ! -s "$work/out" && ! -s "$work/err" ]]; } ||
        fail "'$switch' without a display: status $status, $(cat "$work/out" "$work/err")"
done
pass "/p and -s end at once without a display"

# The answers of a Unix program need no display either. ("-" for nothing at all;
# an error is one line.)
# arguments | status | standard output holds | standard error holds
cases=(
    "--help|0|--window-id ID|-"
    "-h|0|cindrel/vbCheck.ini|-"
    "--version|0|^cindrel [0-9][0-9.]*$|-"
    "|0|-|Usage: cindrel /s"
    "--bogus|2|-|^cindrel: unknown option \"--bogus\""
    "--root --speed|2|-|^cindrel: option \"--speed\" needs a value"
    "--speed 4|2|-|add --root or --window-id"
    "--window-id nonsense|2|-|not a window id: \"nonsense\""
    "--idle 0|2|-|^cindrel: --idle takes whole minutes from 1 to 1440, not \"0\"$"
    "--idle|1|-|^cindrel: no display: neither WAYLAND_DISPLAY nor DISPLAY is set"
)
for case in "${cases[@]}"; do
    # shellcheck disable=SC2034  # out and err are read through ${!stream}
    IFS='|' read -r arguments expected out err <<<"$case"
    status=0
    # shellcheck disable=SC2086
    env -u DISPLAY -u XSCREENSAVER_WINDOW timeout 10 "$CINDREL" $arguments >"$work/out" 2>"$work/err" || status=$?
    ((status == expected)) || fail "'$arguments': status $status, expected $expected"
    for stream in out err; do
        holds=${!stream}
        if [[ $holds == - ]]; then
            [[ ! -s $work/$stream ]] || fail "'$arguments': std$stream has $(cat "$work/$stream")"
        else
            grep -q -e "$holds" "$work/$stream" || fail "'$arguments': std$stream lacks '$holds': $(cat "$work/$stream")"
        fi
    done
    ((expected != 2)) || [[ $(wc -l <"$work/err") == 1 ]] || fail "'$arguments': more than one line"
    [[ $arguments != --version ]] || [[ $(wc -l <"$work/out") == 1 ]] || fail "--version: more than one line"
    pass "'$arguments': status $status"
done

# A Wayland session with no X server to cover: one line, status 1; a hack
# without a display fails the same way.
# environment | arguments | the line says
# libwayland's own complaints (no runtime folder, a socket path too long for
# a socket) come inside the program's line, never beside it.
cases=(
    "WAYLAND_DISPLAY=wayland-0|/s|Wayland session"
    "XDG_SESSION_TYPE=wayland|/s|Wayland session"
    "XDG_SESSION_TYPE=x11|--root|neither WAYLAND_DISPLAY nor DISPLAY is set"
    "WAYLAND_DISPLAY=$long|/s|Wayland session"
    "WAYLAND_DISPLAY=/run/$long|/s|Wayland session"
    "WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=|/s|Wayland session"
)
for case in "${cases[@]}"; do
    IFS='|' read -r environment arguments says <<<"$case"
    status=0
    # shellcheck disable=SC2086  # the environment and the arguments are words
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR $environment timeout 10 "$CINDREL" $arguments \
        >"$work/out" 2>"$work/err" || status=$?
    environment=${environment:0:60}
    ((status == 1)) || fail "$environment $arguments: status $status"
    [[ $(wc -l <"$work/err") == 1 && ! -s "$work/out" ]] || fail "$environment $arguments: $(cat "$work/out" "$work/err")"
    grep -q "$says" "$work/err" || fail "$environment $arguments: says $(cat "$work/err")"
    short_line "$work/err" || fail "$environment $arguments: a line of $(wc -L <"$work/err") characters"
    pass "$environment $arguments: '$(cat "$work/err")'"
done
