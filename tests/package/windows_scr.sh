#!/usr/bin/env bash
# The CINDREL.SCR users get, from the windows preset: it carries no test hooks.
set -euo pipefail
SCR=${1:?usage: windows_scr.sh CINDREL.SCR}
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/package/no_test_hooks.sh
source "$(dirname "$0")/no_test_hooks.sh"

[[ -f $SCR ]] || fail "$SCR is missing: build the windows preset (cmake --preset windows && cmake --build --preset windows)"
no_test_hooks "$SCR"
echo "ok: $SCR names no CINDREL_TEST_ variable"
