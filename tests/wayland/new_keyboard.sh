#!/usr/bin/env bash
# A keyboard plugged in during a run ends it with its first key. Each wtype is
# a new virtual keyboard with a keymap of its own that types one key at once,
# with no wait before it; twenty runs in a row each, on a seat with no
# keyboard before (the compositor tells the saver of the keyboard only after
# it took the press, so the key comes held at the keyboard's enter), and
# beside a keyboard that stays (the new keymap comes with the key). The key
# that started the saver, held down as it starts and let go during the run,
# does not end it.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
settings ColorA=1 ColorB=1 ColorE=9
keyboards() { as_user swaymsg -t get_inputs | grep -c '"type": "keyboard"' || true; }
has_keyboards() { (($(keyboards) == $1)); }

# A keyboard on the seat until end_resident: a wtype that waits an hour
# before it types, ended before then (itself: runuser hands on no TERM).
start_resident() {
    as_user wtype -s 3600000 x &
    started+=($!)
    wait_for 200 has_keyboards 1 || fail "the resident keyboard never came: $(keyboards) keyboards"
}
end_resident() {
    local pid
    pid=$(pgrep -u "$test_user" -f '^wtype -s 3600000 x$') || fail "the resident keyboard's wtype is not running"
    end "$pid"
    wait_for 200 has_keyboards 0 || fail "the resident keyboard did not go: $(keyboards) keyboards"
}

first_keys() {  # WHAT: twenty runs, each ended by one new keyboard's one key
    local try
    for ((try = 1; try <= 20; try++)); do
        start_saver
        as_user wtype a
        wait_exit 10
        [[ $status == 0 ]] || fail "$1, try $try: the first key of a new keyboard: status $status: $(cat "$work/cindrel.log")"
        wait_for 100 screen_restored || fail "$1, try $try: the output differs from before"
    done
    pass "$1: twenty runs, each ended by the first key of a new keyboard"
}

first_keys "no keyboard before"
start_resident
first_keys "beside a keyboard that stays"
end_resident

# The key that started the saver: down before the run, up a while into it.
as_user wtype -P Return -s 3000 -p Return &
held=$!
started+=("$held")
wait_for 200 has_keyboards 1 || fail "wtype's keyboard never came"
start_saver
wait_pid 10 "$held"
wait_for 200 has_keyboards 0 || fail "wtype's keyboard did not go"
# Bounded, as a wait for something that must not happen has to be: thirty steps.
sleep 0.5
running "$cindrel_pid" || fail "the key held as the saver started ended it: $(cat "$work/cindrel.log")"
key
expect_ended "a key after the held one"
pass "the key held as the saver started does not end it; the next key does"
