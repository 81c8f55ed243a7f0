#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# /a shows the password message, titled "Cindrel Setup", that Return dismisses;
# /p with a number, -s and an empty argument end at once with status 0. None of
# them leaves the screen-saver timeout other than it was found.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
xset s 600

start_cindrel /a
wait_for 200 xdotool search --name '^Cindrel Setup$' >/dev/null || fail "no window titled Cindrel Setup"
held_off || fail "the server's screen saver would start while the box is up"
xdotool key Return
wait_exit 5
[[ $status == 0 ]] || fail "/a after Return: status $status"
[[ $(timeout_now) == 600 ]] || fail "/a: screen-saver timeout $(timeout_now) afterwards, expected 600"
! held_off || fail "/a: the server's screen saver is still held off afterwards"
pass "/a: Cindrel Setup box, Return dismisses it, screen saver held off only while it is up"

# argument | the screen-saver timeout found
cases=("/p 123|600" "-s|600" "|600" "/p 123|0")
for case in "${cases[@]}"; do
    IFS='|' read -r argument found <<<"$case"
    xset s "$found"
    # shellcheck disable=SC2086  # "/p 123" is two arguments, as a shell passes it
    if [[ -z $argument ]]; then start_cindrel ""; else start_cindrel $argument; fi
    wait_exit 5
    [[ $status == 0 ]] || fail "'$argument': status $status"
    [[ $(timeout_now) == "$found" ]] || fail "'$argument': screen-saver timeout $(timeout_now), expected $found"
    pass "'$argument' ends at once with status 0, timeout $found as found"
done
