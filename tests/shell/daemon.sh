# shellcheck shell=bash
# shellcheck disable=SC2154  # $work and $test_home come from lib.sh and users.sh
# The real xscreensaver daemon, run as the throwaway user (it starts no hacks
# for root): its settings file and its start, for the tests under it and
# bench/x11/measure-daemon. Needs common.sh, users.sh (after make_user) and fail.

# daemon_settings LINE...: the user's ~/.xscreensaver as the daemon reads it
# for these runs: one hack (the one selected), no lock, no fades, no splash, no
# power saving, the screen saver after half an hour; LINE... after that (the
# programs: list, the image settings).
daemon_settings() {
    printf '%s\n' "mode: one" "selected: 0" "timeout: 0:30:00" "lock: False" "fade: False" "unfade: False" \
        "splash: False" "dpmsEnabled: False" "$@" | put_as_user "$test_home/.xscreensaver" 644
}

# daemon_ready: the daemon answers xscreensaver-command.
daemon_ready() { as_user xscreensaver-command -time >/dev/null 2>&1; }

# start_daemon [VARIABLE=VALUE...]: the daemon as the user, in its environment
# with these set too, its output in $work/daemon.log and its pid in
# $daemon_pid (ended with the test); returns once it answers.
start_daemon() {
    as_user env "$@" xscreensaver --no-splash >"$work/daemon.log" 2>&1 &
    daemon_pid=$!
    started+=("$daemon_pid")
    wait_for 200 daemon_ready || fail "the daemon did not start: $(cat "$work/daemon.log")"
}
