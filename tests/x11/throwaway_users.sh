#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Runs after the tests that add throwaway users (a ctest fixture's cleanup):
# none of theirs is left on the machine, not even one whose test ctest killed
# at its timeout before the test's own cleanup could run. Users of tests still
# running (another build's) are left alone.
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/cindrel-sweep.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../shell/common.sh"
source "$(dirname "$0")/../shell/users.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

sweep_users 2>"$work/swept" || fail "$(cat "$work/swept")"
left=$(getent passwd | cut -d: -f1 | while read -r name; do
    [[ $name == cindrel-* ]] && stale_user "$name" && echo "$name"
done || true)
[[ -z $left ]] || fail "throwaway users left behind: $left"
cat "$work/swept"
pass "no throwaway user of a test that has gone is left ($(grep -c . "$work/swept" || true) removed now)"
