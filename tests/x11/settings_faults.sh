#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# shellcheck disable=SC2016  # single quotes: code for eval and for sh -c as the throwaway user
# The settings file on a hostile day, on Xvfb with real keys from xdotool:
# - a FIFO or a folder at the settings path: /s runs at its defaults and /c
#   opens, neither blocks; OK says the settings could not be saved, the dialog
#   stays; one line on stderr names the path; the path is left as it was;
# - a read-only config folder (as a user without root's override): a writable
#   file in it is saved in place; with no file, OK says why and stays open;
# - a full disk, a one-block disk and a read-only remount under the settings
#   folder: OK says the settings could not be saved, the dialog stays, and the
#   old file comes through byte for byte;
# - SIGKILL at any moment during OK, again and again: the file is always the
#   old settings or the new ones, whole, never a mix.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
xdotool mousemove 1 1
ini=$XDG_CONFIG_HOME/cindrel/vbCheck.ini

# expect_save_refused WHAT: OK on the open dialog brings the message over it
# and leaves the dialog open; Return closes the message, Esc the dialog.
expect_save_refused() {
    xdotool key Return
    wait_for 200 eval '(($(windows "Cindrel Setup") == 2))' || fail "$1: no message after OK: $(cat "$work/cindrel.log")"
    wait_for 200 has_focus "Cindrel Setup" || fail "$1: the message has no focus"
    xdotool key Return
    wait_for 200 eval '(($(windows "Cindrel Setup") == 1))' || fail "$1: the message did not close, or the dialog did"
    expect_window "Cindrel Setup"
    xdotool key Escape
    wait_exit 5
    [[ $status == 0 ]] || fail "$1: status $status after Esc"
}

# kind | make it at $ini | what test -? says it still is
cases=("FIFO|mkfifo \"\$ini\"|-p" "folder|mkdir \"\$ini\"|-d")
# make_path CASE: a fresh config folder with the case's kind at $ini.
make_path() {
    IFS='|' read -r kind make still <<<"$1"
    rm -rf "$XDG_CONFIG_HOME/cindrel" && mkdir -p "$XDG_CONFIG_HOME/cindrel"
    eval "$make"
}
said_once() { [[ $(grep -c "$ini is not a regular file" "$work/cindrel.log") == 1 ]]; }

# /c first: with no window manager, the focus stays on the root window after a
# saver window has gone, and the dialog's keys would go nowhere.
for case in "${cases[@]}"; do
    make_path "$case"
    start_cindrel /c
    expect_window "Cindrel Setup"
    expect_save_refused "/c with a $kind"
    said_once || fail "/c with a $kind said: $(cat "$work/cindrel.log")"
    test "$still" "$ini" || fail "/c with a $kind: the path was replaced"
    pass "/c with a $kind: OK says the settings could not be saved, the dialog stays, Esc ends"
done

for case in "${cases[@]}"; do
    make_path "$case"
    set_picture
    start_saver   # a blocked open would never draw
    xdotool key a
    wait_exit 5
    [[ $status == 0 ]] || fail "/s with a $kind: status $status"
    said_once || fail "/s with a $kind said: $(cat "$work/cindrel.log")"
    test "$still" "$ini" || fail "/s with a $kind: the path was replaced"
    pass "/s with a $kind at the settings path runs at the defaults, says so once, leaves it"
done

# A tmpfs on the settings folder that refuses the save, mounted in a mount
# namespace of the program's own (unshare -m), so nothing shows outside it; the
# shell in there compares the file with the good one after the program ends.
# A user other than root mounts in a user namespace of its own as well (-r),
# where the disk cannot be made read-only, only its mount (the same EROFS).
namespace=(-m) read_only="mount -o remount,ro ."
((EUID == 0)) || namespace=(-r -m) read_only="mount -o remount,bind,ro ."
good=$'[Startup]\nColorA=1\nColorB=0\nColorE=3\n'
disks=("full|size=64k|dd if=/dev/zero of=filler bs=4k 2>/dev/null; true"
       "one-block|size=4k|true"
       "read-only|size=64k|$read_only")
for disk in "${disks[@]}"; do
    IFS='|' read -r kind options refuse <<<"$disk"
    rm -rf "$XDG_CONFIG_HOME/cindrel" "$work/intact" && mkdir -p "$XDG_CONFIG_HOME/cindrel"
    real=$(readlink -f "$CINDREL")
    CINDREL=unshare start_cindrel "${namespace[@]}" --propagation private sh -c '
        cd "$1" && mount -t tmpfs -o "$2" tmpfs . && cd . && printf "%s" "$3" >vbCheck.ini && eval "$4" || exit 9
        "$0" /c; status=$?
        [ "$(cat vbCheck.ini; echo .)" = "$3." ] && echo intact >"$5"
        exit $status' "$real" "$XDG_CONFIG_HOME/cindrel" "$options" "$good" "$refuse" "$work/intact"
    CINDREL=$real
    expect_window "Cindrel Setup"
    expect_save_refused "OK on a $kind disk"
    [[ -f $work/intact ]] || fail "OK on a $kind disk changed the file: $(cat "$work/cindrel.log")"
    pass "OK on a $kind disk says the settings could not be saved, the dialog stays, the old file is whole"
done

# The rest runs as a throwaway user: root may write in a read-only folder.
make_user
install_program
cfg=$test_home/.config/cindrel
ini=$cfg/vbCheck.ini
# start_as_user ARGS...: as start_cindrel; $cindrel_pid is runuser's, $program_pid the program's own.
starts=0
start_as_user() {
    local pidfile=$test_home/pids/$((++starts))
    as_user sh -c 'mkdir -p "${0%/*}" && echo $$ >"$0" && exec "$@"' "$pidfile" "$user_cindrel" "$@" \
        >"$work/cindrel.log" 2>&1 &
    cindrel_pid=$!
    started+=("$cindrel_pid")
    wait_for 200 test -s "$pidfile" || fail "the program did not start as $test_user"
    program_pid=$(<"$pidfile")
}
# reset_settings TEXT: the settings file holds TEXT (none when empty), in a writable folder.
reset_settings() {
    as_user sh -c 'chmod -f 755 "$0"; rm -rf "$0" && mkdir -p "$0"' "$cfg"
    [[ -z $1 ]] || printf "%s" "$1" | put_as_user "$ini" 644
}
folder_mode() { as_user chmod "$1" "$cfg"; }

old=$'[Startup]\nColorA=1\nColorB=0\nColorE=3\n'
new=$'[Startup]\nColorA=0\nColorB=1\nColorE=8\n'
# edit_to SPEED: the keys that turn one into the other. Both boxes flip, the
# clear one first (clearing both would warn), then Tabs to the speed box (which
# selects its text) and the speed typed; Return is then OK.
edit_to() {
    if [[ $1 == 8 ]]; then
        xdotool key Tab space shift+Tab space Tab Tab Tab Tab Tab type "$1"
    else
        xdotool key space Tab space Tab Tab Tab Tab type "$1"
    fi
}

reset_settings "$old"
folder_mode 555
inode=$(stat -c %i "$ini")
start_as_user /c
expect_window "Cindrel Setup"
edit_to 8
xdotool key Return
wait_exit 5
[[ $status == 0 ]] || fail "OK in a read-only folder: status $status: $(cat "$work/cindrel.log")"
[[ $(cat "$ini"; echo .) == "$new." ]] || fail "OK in a read-only folder stored: $(cat "$ini")"
[[ $(stat -c %i "$ini") == "$inode" ]] || fail "the file in a read-only folder was replaced, not rewritten"
pass "read-only folder, writable file: OK saves in place and closes"

reset_settings ""
folder_mode 555
start_as_user /c
expect_window "Cindrel Setup"
expect_save_refused "OK in a read-only folder with no file"
[[ ! -e $ini ]] || fail "a file appeared in the read-only folder"
pass "read-only folder, no file: OK says why, the dialog stays, Esc ends"

# SIGKILL during OK, again and again, at moments that home in on the save:
# how long an OK takes to save on this machine is measured first (from Return
# until the new file is there, and until the program has ended), and the first
# kill comes that long after Return. From there each kill moves by an eighth
# of that time: later when it left the old settings, earlier when it left the
# new ones (and twice as far when the program had already ended). The kills
# so gather on both sides of the save's moment however fast, slow or busy the
# machine is, where a fixed sweep would miss it on a machine of another speed.
reset_settings "$old"
current=$old
# open_dialog: the dialog up, edited towards the other settings; $target is those.
open_dialog() {
    if [[ $current == "$old" ]]; then target=$new digit=8; else target=$old digit=3; fi
    start_as_user /c
    expect_window "Cindrel Setup"
    edit_to "$digit"
}
# The file's text, read without starting a process (it is polled).
read_ini() { text=""; { IFS= read -r -d '' text <"$ini"; } 2>/dev/null || true; }

# Return at the moment the test writes a line, from a client connected beforehand.
exec {press_in}> >(exec "$PROBE" press Return >"$work/press.out" 2>&1)
started+=("$!")
wait_for 200 grep -qs ready "$work/press.out" || fail "the probe cannot press keys: $(cat "$work/press.out")"
press_return() { echo >&"$press_in"; }

# One OK, no kill: sets $saved_us and $ended_us, the microseconds from Return to each.
measure_ok() {
    local t0 now
    open_dialog
    clock_us t0
    press_return
    saved_us="" ended_us=""
    while [[ -z $ended_us ]] && ((${EPOCHREALTIME/[.,]/} - t0 < 10000000)); do
        clock_us now
        [[ -n $saved_us ]] || { read_ini; [[ $text == "$target" ]] && saved_us=$((now - t0)); }
        running "$program_pid" || ended_us=$((now - t0))
        nap 0.002
    done
    wait_exit 5
    [[ $status == 0 && -n $saved_us ]] || fail "OK without a kill: status $status, saved after ${saved_us:-never} us: $(cat "$work/cindrel.log")"
    current=$target
}
# The first start of the program is the slowest (nothing in the caches yet): not counted.
saves=() ends=()
for ((i = 0; i < 6; i++)); do
    measure_ok
    ((i == 0)) || saves+=("$saved_us") ends+=("$ended_us")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
save_us=$(median "${saves[@]}") end_us=$(median "${ends[@]}")

# kill_at MICROSECONDS: Return, and SIGKILL that long after it, both from one
# probe that the throwaway user runs (so it may signal the program whether the
# test runs as root or not), the kill timed from the key. It kills the
# process that shows the dialog and saves: the program's child where the
# program judges a lost display from a parent process (a SIGKILL of the
# parent reaches the child only through its death signal, after the parent's
# own end, which on a busy machine came after the save every time).
user_probe=$test_home/bin/x11_probe
put_as_user "$user_probe" 755 <"$PROBE" || fail "could not copy the probe for $test_user"
kill_at() {
    local saver
    saver=$(pgrep -o -P "$program_pid" || echo "$program_pid")
    as_user "$user_probe" press-kill Return "$saver" "$1" >"$work/press-kill.out" 2>&1 ||
        fail "the probe could not press and kill: $(cat "$work/press-kill.out")"
}

kills=40 olds=0 news=0 ended=0 step_us=$((save_us / 8)) moment_us=$save_us earliest=$save_us latest=0
for ((i = 0; i < kills; i++)); do
    open_dialog
    ((moment_us < earliest)) && earliest=$moment_us
    ((moment_us > latest)) && latest=$moment_us
    kill_at "$moment_us"
    wait_exit 5
    now=$(cat "$ini"; echo .)
    if [[ $now == "$current." ]]; then
        ((++olds))
        moment_us=$((moment_us + step_us))
    elif [[ $now == "$target." ]]; then
        ((++news))
        current=$target
        if [[ $status == 0 ]]; then   # it had finished before the kill came
            ((++ended))
            moment_us=$((moment_us - 2 * step_us))
        else
            moment_us=$((moment_us - step_us))
        fi
        ((moment_us >= 0)) || moment_us=0
    else
        fail "kill $i left: $(cat "$ini")"
    fi
done
sweep="$kills kills $((earliest / 1000)) to $((latest / 1000)) ms after Return (an OK saves after $((save_us / 1000)) ms and ends after $((end_us / 1000)) ms)"
((olds > 0 && news > 0)) || fail "$sweep: $olds left the old settings, $news the new: the kills missed the save"
((ended <= kills / 4)) || fail "$sweep: $ended came after the program had ended"
pass "$sweep: $olds left the old settings, $news the new ($ended after the end), none a mix"
