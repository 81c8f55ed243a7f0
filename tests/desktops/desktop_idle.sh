#!/usr/bin/env bash
# The watcher, cindrel --idle, on GNOME (mutter's idle monitor on the session
# bus, the compositor having no idle protocol) and KDE (ext_idle_notifier_v1):
# idle for its timeout (a test build's milliseconds), the saver shows; a key
# ends it; the next start only a full timeout after that key, after a key
# before the timeout, and after a nudge during a run; a second watcher
# refuses in one line; SIGTERM ends it and its saver; the desktop's own
# blanking is said in the start line.
source "$(dirname "$0")/lib.sh" "$@"
source "$here/../shell/idle_watch.sh"

IDLE_MS=3000
# KWin times idleness with Qt's coarse timers, which may fire up to 5 % of
# their interval early: where the compositor's own timer decides (input since
# the watcher armed it), a start may come that much sooner.
[[ $DESKTOP == kde ]] && IDLE_SLACK_MS=$((IDLE_MS / 20 + 10))
MONITORS=(1280x720)
start_desktop
pixels=$((WIDTH * HEIGHT))

key() { pointer key a; }
nudge() { pointer move 3 0; }
# The saver's picture (here the built-in one: nothing is granted) over most of
# the screen below GNOME's top bar, whose clock turns.
crop "$work/before.rgb" 0 40 "$WIDTH" $((HEIGHT - 40)) "$work/before-below.rgb"
saver_shows() {
    shot "$work/now.rgb" || return 1
    crop "$work/now.rgb" 0 40 "$WIDTH" $((HEIGHT - 40)) "$work/now-below.rgb"
    (($(compare -metric AE -fuzz 4% -size "${WIDTH}x$((HEIGHT - 40))" -depth 8 "rgb:$work/now-below.rgb" \
        "rgb:$work/before-below.rgb" null: 2>&1 || true) > pixels / 4))
}

since=$(uptime_cs)
start_cindrel CINDREL_TEST_IDLE_MS=$IDLE_MS --idle
wait_for 400 grep -q 'the saver starts' "$work/cindrel.log" || fail "the watcher did not start: $(cat "$work/cindrel.log")"
watcher=$(pgrep -o -u "$test_user" -x cindrel)
idle_scenarios "$since"

second_watcher_refuses as_user

wait_for 600 saver_runs || fail "no saver for the signal"
run=$(saver_pid)
send TERM "$watcher"
wait_exit 10
[[ $status == 0 ]] || fail "after SIGTERM: watcher status $status: $(cat "$work/cindrel.log")"
run_gone() { ! running "$run"; }
wait_for 100 run_gone || fail "the saver outlived the watcher"
pass "SIGTERM ends the watcher and its saver (status 0)"

# The desktop's own blanking, said at the start: GNOME's idle-delay (through
# gsettings, from a settings file of this watcher's own), KDE's screen energy
# saving. A grant is kept, so the watcher asks for none.
own_config=$test_home/watcher-config
echo stand-in-token | put_as_user "$test_home/.local/state/cindrel/screencast-token" 600
if [[ $DESKTOP == gnome ]]; then
    printf '[org/gnome/desktop/session]\nidle-delay=uint32 300\n' |
        put_as_user "$own_config/glib-2.0/settings/keyfile" 644
    expected="GNOME blanks the screen after 300 s"
    variables=(XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile)
else
    printf '[AC][DimDisplay]\nidleTime=300000\n\n[AC][DPMSControl]\nidleTime=420\nlockBeforeTurnOff=0\n' |
        put_as_user "$own_config/powermanagementprofilesrc" 644
    expected="KDE turns the screen off after 420 s"
    variables=(XDG_CURRENT_DESKTOP=KDE)
fi
start_cindrel "${variables[@]}" XDG_CONFIG_HOME="$own_config" CINDREL_TEST_IDLE_MS=600000 --idle
wait_for 400 grep -q 'the saver starts' "$work/cindrel.log" || fail "the watcher did not start: $(cat "$work/cindrel.log")"
grep -q "$expected" "$work/cindrel.log" || fail "the start line does not say '$expected': $(cat "$work/cindrel.log")"
send TERM "$(pgrep -o -u "$test_user" -x cindrel)"
wait_exit 10
[[ $status == 0 ]] || fail "after SIGTERM: watcher status $status"
pass "the desktop's own blanking said at the start: $(cat "$work/cindrel.log")"
