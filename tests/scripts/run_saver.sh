#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# scripts/run-saver on a warm tree (nothing missing, build/linux built), as a
# user runs it on an X desktop: the lines it prints of its own are the one
# that says where the build's output goes and the one that says how the
# saver ends, nothing of apt's, CMake's or the compiler's; the saver covers
# the screen, and a key ends it with status 0.
source "$(dirname "$0")/../x11/lib.sh" "$@"
tree=$(realpath "$(dirname "$0")/../..")

[[ -x $tree/build/linux/cindrel ]] ||
    fail "$tree/build/linux is not built: this is run-saver on a warm tree (cmake --preset linux && cmake --build --preset linux)"
"$tree/scripts/install-deps" run </dev/null >"$work/deps.log" 2>&1 ||
    fail "packages for the run are missing: $(cat "$work/deps.log")"

start_xvfb
set_picture
"$tree/scripts/run-saver" </dev/null >"$work/out" 2>"$work/err" &
saver=$!
started+=("$saver")
wait_for 1200 screen_changed || fail "the saver did not cover the screen: $(cat "$work/out" "$work/err")"
wait_for 200 grep -q . "$work/out"
xdotool key a
wait_pid 10 "$saver"
[[ $status == 0 ]] || fail "status $status: $(cat "$work/out" "$work/err")"
expected="cindrel: building build/linux (its output goes to build/run-saver.log)
Cindrel: any key, a click or moving the mouse ends it."
[[ $(cat "$work/out") == "$expected" && ! -s $work/err ]] ||
    fail "it printed: $(cat "$work/out"; echo "-- and on standard error:"; cat "$work/err")"
grep -q 'Built target cindrel' "$tree/build/run-saver.log" || fail "the build's output is not in build/run-saver.log"
! grep -q 'Could NOT find' "$tree/build/run-saver.log" || fail "CMake says: $(grep 'Could NOT find' "$tree/build/run-saver.log")"
pass "on a warm tree run-saver prints its two lines, the build's output goes to build/run-saver.log, and a key ends the saver"
