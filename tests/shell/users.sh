# shellcheck shell=bash
# shellcheck disable=SC2016  # the scripts in single quotes are for sh -c as the user
# shellcheck disable=SC2154  # $work and $CINDREL come from lib.sh
# Throwaway users, for programs that refuse to work for root (xscreensaver's
# daemon, sway) and for permissions that root's override would hide. Each one is
# named cindrel-TEST-PID after its test script (its name without .sh) and the
# pid of the test's shell, with its home in the test's scratch folder, so one
# left behind (its test killed by ctest's timeout before the EXIT trap could
# run) is known by its name alone: the next run of the same test sweeps those
# of its own, and the x11.throwaway_users cleanup test sweeps them all after
# every run. Shared by tests/x11, tests/wayland (whose start_sway makes the
# user) and tests/desktops (start_desktop), and by the benchmarks in bench/x11 and bench/wayland that need one.
# The steps that need root go through `sudo -n` for a user with password-less
# sudo. A suite run by another user than root needs neither: the invoking user
# stands in for the throwaway user (the daemons refuse only root, and the user
# has no override to hide permissions), with a home of its own in the scratch
# folder all the same; its processes of the test are told from its others by
# $owner_mark in their environment (user_pids), so nothing else of the user's
# is ever ended.
# Needs common.sh (as_root, send, running, end, wait_for) and fail.

test_user=""
test_home=""
self_user=0  # 1: the invoking user stands in
owner_mark=CINDREL_TEST_OWNER=$$

# The scripts that add throwaway users (those that call make_user, or
# start_sway or start_desktop, which call it), tests and benchmarks, each by
# its file's name.
user_scripts() {
    local here script
    here=$(dirname "${BASH_SOURCE[0]}")
    for script in "$here"/../{x11,wayland,desktops,scripts}/*.sh "$here"/../../bench/{x11,wayland}/*; do
        [[ -f $script ]] && grep -Eq '^(make_user|start_sway|start_desktop)( |$)' "$script" && basename "$script"
    done
    return 0
}

# stale_user NAME: a throwaway user of these tests whose test has gone: no
# process has its pid, or one that is not its test script has (the pid used
# again since). Names of older runs, cindrel-t<pid>, cindrel-test-<pid> and
# measure-daemon's cindrel-bench-<pid>, are judged by their pid alone. Any
# other name is no throwaway user of theirs.
stale_user() {
    local test pid cmdline script
    if [[ $1 =~ ^cindrel-(t|test-|bench-)([0-9]+)$ ]]; then
        [[ ! -e /proc/${BASH_REMATCH[2]} ]]
        return
    fi
    [[ $1 =~ ^cindrel-(.+)-([0-9]+)$ ]] || return 1
    test=${BASH_REMATCH[1]} pid=${BASH_REMATCH[2]}
    script=$(user_scripts | grep -Fx -e "$test.sh" -e "$test" | head -n1)
    [[ -n $script ]] || return 1
    [[ -e /proc/$pid ]] || return 0
    cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || return 0
    [[ " $cmdline" != *[/\ ]"$script "* ]]
}

# sweep_users [TEST]: removes the throwaway users (of TEST, or of every test
# when none is named) whose test has gone, with their processes and their
# scratch folders. Says on stderr whom it removed; fails when it could not.
sweep_users() {
    local name home rest failed=0 pid
    while IFS=: read -r name _ _ _ _ home rest; do
        if [[ $name != cindrel-${1:+$1-}* ]] || ! stale_user "$name"; then continue; fi
        can_be_root || { echo "cannot remove $name: not root, and no password-less sudo" >&2; failed=1; continue; }
        for pid in $(pgrep -u "$name" || true); do end "$pid"; done
        # Only a home in a scratch folder of these tests is removed with the user.
        # userdel gives up while another test holds the password file's lock: try again.
        if [[ $home == */cindrel-x11.* || $home == */cindrel-wayland.* || $home == */cindrel-bench.* ]]; then
            wait_for 100 as_root userdel --force --remove "$name" 2>/dev/null || as_root userdel --force "$name" || failed=1
            as_root rm -rf "${home%/home}"
        else
            wait_for 100 as_root userdel --force "$name" 2>/dev/null || as_root userdel --force "$name" || failed=1
        fi
        echo "removed the throwaway user $name, left by a test that had gone" >&2
    done < <(getent passwd)
    return "$failed"
}

# make_user: a throwaway user for this test, $test_user, with its home in
# $test_home (readable by the test) holding bin/, .config/ (its
# XDG_CONFIG_HOME) and runtime/ (its XDG_RUNTIME_DIR); removed when the test ends.
make_user() {
    local test
    test=$(basename "$0" .sh)
    if ((EUID != 0)); then
        make_self_user
        return
    fi
    can_be_root || fail "$test runs the program as a throwaway user, which needs root or password-less sudo (sudo -n)"
    sweep_users "$test" || fail "throwaway users of earlier runs of $test are left and could not be removed"
    test_user=cindrel-$test-$$
    test_home=$work/home
    # The user enters the scratch folder, not the test's user's other files.
    chmod 711 "$work"
    # useradd and userdel give up while another test holds the password file's lock: try again.
    wait_for 100 as_root useradd --create-home --home-dir "$test_home" --shell /bin/sh "$test_user" \
        2>"$work/useradd.log" || fail "could not add the user $test_user: $(cat "$work/useradd.log")"
    as_user sh -c 'chmod 755 "$HOME" && mkdir -p "$HOME/bin" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"' ||
        fail "$test_user cannot enter its home $test_home: is ${TMPDIR:-/tmp} inside a folder closed to others?"
    # A suppressions file in the clone may be out of the user's reach (a clone in a home folder).
    if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]]; then
        put_as_user "$test_home/lsan.supp" 644 <"${BASH_REMATCH[1]}"
        user_lsan_options=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[1]}/suppressions=$test_home/lsan.supp}
    fi
}

# make_self_user: the invoking user as $test_user, with the same folders in its
# home for the test as make_user makes.
make_self_user() {
    self_user=1
    test_user=$(id -un)
    test_home=$work/home
    mkdir -p "$test_home/bin" "$test_home/.config" || fail "cannot make the test's home $test_home"
    mkdir -m 700 "$test_home/runtime" || fail "cannot make the test's runtime folder $test_home/runtime"
}

# remove_user: ends the user's processes one by one, then removes the user and its home.
remove_user() {
    local pid
    for pid in $(user_pids || true); do end "$pid"; done
    if ((self_user)); then
        rm -rf "$test_home"
        test_user=""
        return
    fi
    wait_for 100 as_root userdel --force --remove "$test_user" 2>/dev/null ||
        as_root userdel --force "$test_user" || true
    as_root rm -rf "$test_home"
    test_user=""
}

# user_pids [PGREP-OPTIONS...]: pgrep over the test user's processes (those
# of this test alone where the invoking user stands in).
user_pids() {
    local line found=1
    if ((!self_user)); then
        pgrep -u "$test_user" "$@"
        return
    fi
    while read -r line; do
        if { tr '\0' '\n' <"/proc/${line%% *}/environ"; } 2>/dev/null | grep -Fx "$owner_mark" >/dev/null; then
            echo "$line"
            found=0
        fi
    done < <(pgrep -u "$test_user" "$@")
    return "$found"
}

# run_as_user COMMAND...: runs it as the test user (runuser, or as it is where
# the invoking user stands in).
run_as_user() {
    local runner
    user_runner runner
    "${runner[@]}" "$@"
}

# user_runner NAME: sets the array NAME to what runs a command as the test
# user (nothing, runuser, or sudo and runuser), for a command started in the
# background: `"${runner[@]}" CMD &` forks CMD itself, so $! is a process that
# a signal ends, where a function run with & would be a subshell waiting on it.
user_runner() {
    local -n into=$1
    into=()
    ((self_user)) && return
    into=(runuser -u "$test_user" --)
    ((EUID == 0)) || into=(sudo -n "${into[@]}")
}

# as_user COMMAND...: runs it as the throwaway user, in an environment of its
# own: this test's display (X11, or the compositor's socket and sway's IPC
# socket: WAYLAND_DISPLAY and SWAYSOCK), the session bus of the test's own
# where it has one ($user_session_bus, never the invoking user's), the user's
# home and folders, and what the sanitizers of a test build are told.
user_lsan_options=""
user_session_bus=""
as_user() {
    local vars=(HOME="$test_home" PATH=/usr/bin:/bin XDG_CONFIG_HOME="$test_home/.config"
                XDG_RUNTIME_DIR="$test_home/runtime" "$owner_mark") name
    for name in DISPLAY WAYLAND_DISPLAY SWAYSOCK; do
        [[ -n ${!name:-} ]] && vars+=("$name=${!name}")
    done
    for name in LANG LC_ALL ASAN_OPTIONS UBSAN_OPTIONS; do
        [[ -n ${!name:-} ]] && vars+=("$name=${!name}")
    done
    [[ -n ${LSAN_OPTIONS:-} ]] && vars+=(LSAN_OPTIONS="${user_lsan_options:-$LSAN_OPTIONS}")
    [[ -n $user_session_bus ]] && vars+=(DBUS_SESSION_BUS_ADDRESS="$user_session_bus")
    run_as_user env -i "${vars[@]}" "$@"
}

# live NAME: the pids of the user's processes named NAME that still run (a
# hack its host ended a moment ago may linger as a zombie).
live() { user_pids -r R,S,D -x "$1"; }

# put_as_user FILE MODE < CONTENTS: the user writes the file (its folders too),
# so it need not reach where the contents come from.
put_as_user() {
    as_user sh -c 'mkdir -p "$(dirname "$1")" && cat >"$1" && chmod "$2" "$1"' - "$1" "$2"
}

# install_program: the program under test, copied to where the user may run it
# (the build folder may be closed to others), with the dialogs program it runs
# for /c and /a at the same place beside it (../libexec/cindrel/, as installed);
# its path in $user_cindrel.
install_program() {
    user_cindrel=$test_home/bin/cindrel
    put_as_user "$user_cindrel" 755 <"$CINDREL" || fail "could not copy the program for $test_user"
    local dialogs
    dialogs=$(dirname "$(realpath "$CINDREL")")/../libexec/cindrel/cindrel-dialogs
    put_as_user "$test_home/libexec/cindrel/cindrel-dialogs" 755 <"$dialogs" ||
        fail "could not copy the dialogs program for $test_user"
}
