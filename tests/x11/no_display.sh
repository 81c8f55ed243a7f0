#!/usr/bin/env bash
# Without an X display the program says so in one line and fails, instead of
# aborting inside Qt.
source "$(dirname "$0")/lib.sh" "$@"

# display setting | what the line says
cases=("unset|DISPLAY is not set" ":not-a-display|cannot open display")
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
    pass "DISPLAY $display: status $status, '$(cat "$work/err")'"
done

# A switch that does nothing needs no display: it ends at once, quietly.
for switch in "/p 123" "" "-s"; do
    status=0
    env -u DISPLAY timeout 10 "$CINDREL" $switch >"$work/out" 2>"$work/err" || status=$?
    ((status == 0)) && [[ ! -s "$work/out" && ! -s "$work/err" ]] ||
        fail "'$switch' without a display: status $status, $(cat "$work/out" "$work/err")"
done
pass "/p, -s and no argument end at once without a display"
