#!/usr/bin/env bash
# Starting on idle: swayidle -w timeout 1 'cindrel /s' shows the saver after a
# second without input, and a key ends it.
source "$(dirname "$0")/lib.sh" "$@"

start_sway
settings ColorA=1 ColorB=0 ColorE=9
as_user swayidle -w timeout 1 "$CINDREL /s" >"$work/swayidle.log" 2>&1 &
started+=($!)
wait_for 200 screen_changed || fail "swayidle started no saver: $(cat "$work/swayidle.log")"
saver_running() { user_pids -x cindrel >/dev/null; }
saver_running || fail "the screen changed, but no saver runs"
pass "swayidle starts cindrel /s after a second of idle"
key
# swayidle starts it again after the next idle second: the end is seen at 50 ms.
saver_ended() { ! saver_running; }
wait_for 100 saver_ended || fail "a key did not end the saver"
pass "a key ends it"
