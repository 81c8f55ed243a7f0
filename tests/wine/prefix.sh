#!/usr/bin/env bash
# Makes the Wine prefix the other Wine tests share, afresh: wineboot -i once,
# the crash dialog off, and windows left unmanaged, so no window manager and no
# dialog of Wine's own stands between a test and the program.
source "$(dirname "$0")/lib.sh" "$@"

rm -rf "$PREFIX"
mkdir -p "$(dirname "$PREFIX")"
start_xvfb
wineserver -f -p >"$work/wineserver.log" 2>&1 &
wineserver_pid=$!
timeout -k 5 240 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot -i: $(tail -5 "$work/wineboot.log")"
win reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null ||
    fail "could not turn the crash dialog off"
win reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null ||
    fail "could not leave windows unmanaged"
# The registry reaches the disk when the wineserver ends.
timeout 20 wineserver -k || true
# shellcheck disable=SC2016  # expanded afresh on each try, by eval
wait_for 200 eval '! running "$wineserver_pid"' || fail "the wineserver did not end"
wait "$wineserver_pid" || true
wineserver_pid=""
grep -q '"ShowCrashDialog"=dword:00000000' "$PREFIX/user.reg" || fail "the prefix lacks its settings"
pass "Wine prefix at $PREFIX"
