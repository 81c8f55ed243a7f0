#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# cindrel --add-to-xscreensaver, as a new user runs it, beside the real daemon
# (as a throwaway user): on a missing ~/.xscreensaver it makes the file from
# the daemon's app-defaults with "cindrel --root" last; on a file without the
# entry it adds it at the end of programs:, after which the running daemon
# runs Cindrel by its number and selected: still runs the hack it named; on a
# file that has it, it changes nothing. It says what it did each time.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb
set_picture
make_user
install_program
file=$test_home/.xscreensaver
defaults=/etc/X11/app-defaults/XScreenSaver
[[ -f $defaults ]] || fail "no app-defaults at $defaults"

# The user's session: the program on PATH, as the package puts it there.
on_path=PATH=$test_home/bin:/usr/bin:/bin
add() {
    status=0
    as_user env "$on_path" cindrel --add-to-xscreensaver >"$work/add.out" 2>"$work/add.err" || status=$?
}
# entries FILE: the programs: list, one entry a line, blanks trimmed.
entries() {
    awk '/^\*?programs:/ { on = 1; sub(/^\*?programs:/, "") }
         on { line = $0; more = sub(/\\$/, "", line); list = list line; if (!more) exit }
         END { n = split(list, parts, /\\n/)
               for (i = 1; i <= n; i++) { p = parts[i]; gsub(/^[ \t]+|[ \t]+$/, "", p); if (p != "") print p } }' "$1"
}

add
[[ $status == 0 ]] || fail "on a missing file: status $status: $(cat "$work/add.err")"
[[ -f $file ]] || fail "no $file made"
grep -q "^cindrel: created $file from $defaults" "$work/add.out" || fail "it says: $(cat "$work/add.out")"
[[ $(entries "$file" | tail -n1) == "cindrel --root" ]] || fail "the last entry is $(entries "$file" | tail -n1)"
(($(entries "$file" | wc -l) == $(entries "$defaults" | wc -l) + 1)) ||
    fail "$(entries "$file" | wc -l) entries, the app-defaults have $(entries "$defaults" | wc -l)"
[[ $(stat -c %U "$file") == "$test_user" ]] || fail "the file belongs to $(stat -c %U "$file")"
if ! grep -q '^grabDesktopImages:' "$file" || grep -q '^\*' "$file"; then fail "the file is not written as the user's own"; fi
pass "a missing file is made from the app-defaults, with cindrel --root after their $(entries "$defaults" | wc -l) hacks"

cp "$file" "$work/made"
add
if [[ $status != 0 ]] || ! grep -q 'already lists "cindrel --root"; nothing changed' "$work/add.out"; then
    fail "on a file that has it: status $status: $(cat "$work/add.out" "$work/add.err")"
fi
cmp -s "$file" "$work/made" || fail "the file changed"
pass "on a file that has it, nothing changes and it says so"

# A file of the user's own, as the settings program writes one: three hacks,
# the second selected.
put_as_user "$file" 644 <<'EOT'
# XScreenSaver Preferences File
mode:		one
selected:	1
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:								      \
				maze --root				    \n\
				greynetic --root			    \n\
				attraction --root			    \n

textMode:	date
EOT
start_daemon "$on_path"
cp "$file" "$work/own"
add
[[ $status == 0 ]] || fail "on a file without the entry: status $status: $(cat "$work/add.err")"
grep -q "^cindrel: added \"cindrel --root\" to the end of the programs: list in $file, after its 3 hacks" "$work/add.out" ||
    fail "it says: $(cat "$work/add.out")"
[[ $(entries "$file" | tr '\n' '|') == "maze --root|greynetic --root|attraction --root|cindrel --root|" ]] ||
    fail "the list is now: $(entries "$file" | tr '\n' '|')"
diff <(grep -v -e '^programs:' -e '^[[:space:]]' "$work/own") <(grep -v -e '^programs:' -e '^[[:space:]]' "$file") >/dev/null ||
    fail "more than the list changed: $(diff "$work/own" "$file")"
scratch=("$test_home"/..xscreensaver.new-*)
[[ -e ${scratch[0]} ]] && fail "a scratch file was left: ${scratch[*]}"
pass "on a file without it, cindrel --root goes after its 3 hacks and nothing else changes"

# The daemon, started before, reads the list again: Cindrel is its fourth hack.
as_user xscreensaver-command -select 4 >/dev/null
wait_for 200 live cindrel >/dev/null || fail "the daemon ran no cindrel for -select 4: $(tail -5 "$work/daemon.log")"
pass "the daemon lists Cindrel: -select 4 runs it"
as_user xscreensaver-command -deactivate >/dev/null
not_live() { ! live "$1" >/dev/null; }
wait_for 100 not_live cindrel || fail "cindrel still runs after -deactivate"
as_user xscreensaver-command -activate >/dev/null
wait_for 200 live greynetic >/dev/null ||
    fail "selected: 1 runs $(user_pids -a | grep -v -e xscreensaver -e dbus | tail -n1), not greynetic"
pass "selected: 1 still runs greynetic, the hack it named before"
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
