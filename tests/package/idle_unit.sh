#!/usr/bin/env bash
# The watcher's systemd user unit and XDG autostart entry as installed (to a
# prefix of the test's own): the unit runs the prefix's program with --idle,
# is bound to graphical-session.target, is off (nothing links it into a
# target's wants), and passes systemd-analyze --user verify; the autostart
# entry runs the same program and passes desktop-file-validate. BUILD: any
# build of the tree.
set -euo pipefail
BUILD=${1:?usage: idle_unit.sh build-dir}

work=$(mktemp -d "${TMPDIR:-/tmp}/cindrel-unit.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

cmake --install "$BUILD" --prefix "$work/root" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
unit=$work/root/lib/systemd/user/cindrel-idle.service
entry=$work/root/share/cindrel/cindrel-idle.desktop
[[ -f $unit && -f $entry ]] || fail "not installed: $(grep -i idle "$work/install.log")"
program=$work/root/bin/cindrel
for line in "ExecStart=$program --idle \$CINDREL_IDLE_MINUTES" "PartOf=graphical-session.target" \
    "After=graphical-session.target" "WantedBy=graphical-session.target" "Documentation=man:cindrel(6)"; do
    grep -qxF -e "$line" "$unit" || fail "the unit lacks $line: $(cat "$unit")"
done
wants=$(find "$work/root" -name '*.wants' -o -name '*.preset')
[[ -z $wants ]] || fail "something turns the unit on: $wants"
mkdir -m 700 "$work/runtime"
# Its manual page is the prefix's, where verify looks it up.
XDG_RUNTIME_DIR=$work/runtime MANPATH=$work/root/share/man systemd-analyze --user verify "$unit" >"$work/verify" 2>&1 ||
    fail "systemd-analyze --user verify: $(cat "$work/verify")"
pass "cindrel-idle.service runs $program --idle, bound to graphical-session.target, off, and verifies"

for line in "Exec=$program --idle" "TryExec=$program" "Type=Application"; do
    grep -qxF -e "$line" "$entry" || fail "the autostart entry lacks $line: $(cat "$entry")"
done
desktop-file-validate "$entry" | grep -v 'hint:' | grep . && fail "desktop-file-validate: $(desktop-file-validate "$entry")"
pass "the autostart entry runs $program --idle and validates"
