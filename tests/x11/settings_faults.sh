#!/usr/bin/env bash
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
good=$'[Startup]\nColorA=1\nColorB=0\nColorE=3\n'
disks=("full|size=64k|dd if=/dev/zero of=filler bs=4k 2>/dev/null; true"
       "one-block|size=4k|true"
       "read-only|size=64k|mount -o remount,ro .")
for disk in "${disks[@]}"; do
    IFS='|' read -r kind options refuse <<<"$disk"
    rm -rf "$XDG_CONFIG_HOME/cindrel" "$work/intact" && mkdir -p "$XDG_CONFIG_HOME/cindrel"
    real=$(readlink -f "$CINDREL")
    CINDREL=unshare start_cindrel -m --propagation private sh -c '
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
# useradd and userdel give up while another test holds the password file's lock: try again.
user=cindrel-t$$
drop_user() { ! id "$user" &>/dev/null || wait_for 100 userdel "$user" 2>/dev/null || true; }
trap 'cleanup; drop_user' EXIT
wait_for 100 useradd --no-create-home --home-dir "$work" --shell /usr/sbin/nologin "$user" 2>/dev/null ||
    fail "could not add the user $user"
chmod 755 "$work"
chown -R "$user:" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
as_user() { runuser -u "$user" -- env DISPLAY="$DISPLAY" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" \
                XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" HOME="$work" "$@"; }
# start_as_user ARGS...: as start_cindrel; $cindrel_pid is runuser's, $program_pid the program's own.
start_as_user() {
    rm -f "$XDG_RUNTIME_DIR/program.pid"
    as_user sh -c 'echo $$ >"$0"; exec "$@"' "$XDG_RUNTIME_DIR/program.pid" "$CINDREL" "$@" >"$work/cindrel.log" 2>&1 &
    cindrel_pid=$!
    started+=("$cindrel_pid")
    wait_for 200 test -s "$XDG_RUNTIME_DIR/program.pid" || fail "the program did not start as $user"
    program_pid=$(cat "$XDG_RUNTIME_DIR/program.pid")
}
# reset_settings TEXT: the settings file holds TEXT (none when empty), in a writable folder.
reset_settings() {
    chmod 755 "$XDG_CONFIG_HOME/cindrel" 2>/dev/null || true
    rm -rf "$XDG_CONFIG_HOME/cindrel"
    as_user mkdir -p "$XDG_CONFIG_HOME/cindrel"
    [[ -z $1 ]] || as_user sh -c 'printf "%s" "$1" >"$2"' - "$1" "$ini"
}

old=$'[Startup]\nColorA=1\nColorB=0\nColorE=3\n'
new=$'[Startup]\nColorA=0\nColorB=1\nColorE=8\n'
# edit_to SPEED: the keys that turn one into the other. Both boxes flip, the
# clear one first (clearing both would warn), then Tabs to the speed box (which
# selects its text) and the speed typed; Return is then OK.
edit_to() {
    if [[ $1 == 8 ]]; then
        xdotool key Tab space shift+Tab space Tab Tab Tab Tab Tab
    else
        xdotool key space Tab space Tab Tab Tab Tab
    fi
    xdotool type "$1"
}

reset_settings "$old"
chmod 555 "$XDG_CONFIG_HOME/cindrel"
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
chmod 555 "$XDG_CONFIG_HOME/cindrel"
start_as_user /c
expect_window "Cindrel Setup"
expect_save_refused "OK in a read-only folder with no file"
[[ ! -e $ini ]] || fail "a file appeared in the read-only folder"
pass "read-only folder, no file: OK says why, the dialog stays, Esc ends"

# SIGKILL during OK, at delays swept across the moments around the save.
reset_settings "$old"
current=$old
kills=40 olds=0 news=0 ended=0
for ((i = 0; i < kills; i++)); do
    if [[ $current == "$old" ]]; then target=$new digit=8; else target=$old digit=3; fi
    start_as_user /c
    expect_window "Cindrel Setup"
    edit_to "$digit"
    # Return sent in the background, the kill 5 to 25 ms after xdotool started
    # (it takes about 10 ms): the sweep crosses the save's short moment.
    xdotool key Return &
    sleep "$(printf "0.%04d" $((50 + i * 5)))"
    kill -KILL "$program_pid" 2>/dev/null || true   # it may have finished already
    wait $!
    wait_exit 5
    [[ $status == 0 ]] && ((++ended))   # it had finished before the kill came
    now=$(cat "$ini"; echo .)
    if [[ $now == "$current." ]]; then
        ((++olds))
    elif [[ $now == "$target." ]]; then
        ((++news))
        current=$target
    else
        fail "kill $i left: $(cat "$ini")"
    fi
done
pass "$kills kills during OK ($ended came after the end): $olds left the old settings, $news the new, none a mix"
