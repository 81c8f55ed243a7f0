#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# One seed, one run: cindrel /s started with a fixed seed (a test build's
# CINDREL_TEST_SEED) shows, after K steps, the very frame that cindrel-render
# makes of the same seed, settings and picture, pixel for pixel. A few seeds;
# SensyBall only, CrazyBall only and both. A difference is a fault of a backend.
source "$(dirname "$0")/lib.sh" "$1" "$2"
RENDER=${3:?usage: same_run.sh path/to/cindrel path/to/x11_probe path/to/cindrel-render}
source "$(dirname "$0")/../shell/same_run.sh"

start_xvfb
set_picture

# run_saver SEED STEPS DUMP: cindrel /s with that seed, dumping into DUMP.
run_saver() {
    CINDREL_TEST_SEED=$1 CINDREL_TEST_STEPS=$2 CINDREL_TEST_DUMP=$3 start_cindrel /s
    wait_exit 60
    [[ $status == 0 ]] || fail "seed $1: cindrel /s status $status (a build without CINDREL_TEST_HOOKS runs on): $(cat "$work/cindrel.log")"
}
store_settings() { settings ColorA="$1" ColorB="$2" ColorE="$3"; }

same_runs
