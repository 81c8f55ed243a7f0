#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The presenter's pixel read-back test (presenter_test.cpp) on an Xvfb of its own.
source "$(dirname "$0")/lib.sh" "$@"
PRESENTER_TEST=${3:?usage: presenter.sh cindrel x11_probe presenter_test}

start_xvfb
"$PRESENTER_TEST" || fail "the presenter's read-back test failed"
pass "snapshot and presents pixel-exact over MIT-SHM and the plain socket"
