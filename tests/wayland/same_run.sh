#!/usr/bin/env bash
# One seed, one run on Wayland: cindrel /s with a fixed seed (a test build's
# CINDREL_TEST_SEED) shows, after K steps, the very frame cindrel-render makes
# of the same seed, settings and picture, pixel for pixel; its snapshot is the
# output as the compositor showed it.
source "$(dirname "$0")/lib.sh" "$1" "$2"
RENDER=${3:?usage: same_run.sh path/to/cindrel path/to/pointer path/to/cindrel-render}
source "$(dirname "$0")/../shell/same_run.sh"

start_sway

run_saver() {
    mkdir -p "$3" && chown "$test_user" "$3"
    start_cindrel CINDREL_TEST_SEED="$1" CINDREL_TEST_STEPS="$2" CINDREL_TEST_DUMP="$3" /s
    wait_exit 60
    [[ $status == 0 ]] || fail "seed $1: cindrel /s status $status (a build without CINDREL_TEST_HOOKS runs on): $(cat "$work/cindrel.log")"
    [[ -f $3/step-$2.ppm ]] || fail "seed $1: the run ended with status 0 before step $2 ($(ls "$3")): $(cat "$work/cindrel.log")"
}
store_settings() { settings ColorA="$1" ColorB="$2" ColorE="$3"; }

same_runs
