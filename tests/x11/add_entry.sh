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

# --remove-from-xscreensaver, on the file as it is now (the entry last, after
# three hacks, selected: 1) and on others.
remove() {
    status=0
    as_user env "$on_path" cindrel --remove-from-xscreensaver >"$work/remove.out" 2>"$work/remove.err" || status=$?
}
list() { if [[ -f $file ]]; then entries "$file" | tr '\n' ','; fi; }
selected() { if [[ -f $file ]]; then awk '/^selected:/ { print $2 }' "$file"; fi; }
# file_with SELECTED ENTRY...: a file of the user's, one entry a line.
file_with() {
    local selected=$1 entry
    shift
    printf 'mode:\t\tone\nselected:\t%s\nprograms:\t\\\n' "$selected"
    for entry in "$@"; do printf '\t\t%s\t\\n\\\n' "$entry"; done
    printf '\ntextMode:\tdate\n'
}
# case | the file before (as now, none, or file_with's arguments) | its mode |
# status | what it says | the list after | selected: after
cases=(
    "present|as now|-|0|^cindrel: removed \"cindrel --root\" from the programs: list in $file\$|maze --root,greynetic --root,attraction --root,|1"
    "switched off|2;maze --root;- /opt/bin/cindrel --root --speed 4;helix --root|644|0|^cindrel: selected: is now 1, which names the hack it named before\$|maze --root,helix --root,|1"
    "missing|1;maze --root;helix --root|644|0|has no cindrel entry; nothing changed\$|maze --root,helix --root,|1"
    "no file|none|-|0|^cindrel: there is no $file, so nothing to remove\$||"
    "read-only|1;maze --root;-  cindrel --root;helix --root|444|1|^cindrel: $file is read-only; nothing changed|maze --root,-  cindrel --root,helix --root,|1"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name before mode expected says want_list want_selected <<<"$case"
    case $before in
        "as now") ;;
        none) as_user rm -f "$file" ;;
        *) IFS=';' read -r -a words <<<"$before"
           as_user rm -f "$file"
           file_with "${words[@]}" | put_as_user "$file" "$mode" ;;
    esac
    rm -f "$work/before-remove"
    if [[ -f $file ]]; then cp "$file" "$work/before-remove"; fi
    remove
    what="$name: status $status, $(cat "$work/remove.out" "$work/remove.err")"
    [[ $status == "$expected" ]] || fail "$what (expected $expected)"
    grep -Eq -e "$says" "$work/remove.out" "$work/remove.err" || fail "$what (expected /$says/)"
    (($(cat "$work/remove.out" "$work/remove.err" | wc -l) <= 2)) || fail "$what (more than two lines)"
    [[ $(list) == "$want_list" ]] || fail "$name: the list is now $(list), expected $want_list"
    [[ $(selected) == "$want_selected" ]] || fail "$name: selected: $(selected), expected $want_selected"
    if [[ $expected != 0 || $says == *"nothing changed"* ]]; then
        cmp -s "$file" "$work/before-remove" || fail "$name: the file changed"
    fi
    [[ $before != none || ! -e $file ]] || fail "$name: a file was made"
    grep -q '^textMode:' "$file" 2>/dev/null || [[ $before == none ]] || fail "$name: the rest of the file is gone"
    scratch=("$test_home"/..xscreensaver.new-*)
    [[ -e ${scratch[0]} ]] && fail "$name: a scratch file was left: ${scratch[*]}"
    pass "--remove-from-xscreensaver, $name: status $status, list ${want_list:-none}, selected: ${want_selected:-none}"
done

# A program outside PATH, in a folder whose name needs quoting: its entry is
# one sh word, as the daemon's sh reads it; a path that the file cannot hold
# safely (a newline would start another entry) and a read-only file are
# refused with one line, and the file stays as it was.
as_user rm -f "$file"
put_as_user "$file" 644 <"$work/own"
odd="$test_home/it's my bin/cindrel"
put_as_user "$odd" 755 <"$CINDREL" || fail "could not copy the program to $odd"
status=0
as_user "$odd" --add-to-xscreensaver >"$work/add.out" 2>"$work/add.err" || status=$?
[[ $status == 0 ]] || fail "from a folder with a space and a quote: status $status: $(cat "$work/add.err")"
entry=$(entries "$file" | tail -n1)
expected="'$test_home/it'\"'\"'s my bin/cindrel' --root"
[[ $entry == "$expected" ]] || fail "the entry is not quoted as one word: $entry"
[[ $(as_user sh -c "${entry% --root} --version") == cindrel\ * ]] || fail "sh does not run the entry: $entry"
pass "a path with a space and a quote is one sh word in the entry: $entry"

cp "$file" "$work/quoted"
while IFS='|' read -r what setup; do
    as_user rm -f "$file"
    put_as_user "$file" 644 <"$work/own"
    cp "$file" "$work/before-case"
    program=$test_home/bin/cindrel
    case $setup in
        newline) program=$test_home/two$'\n'lines/cindrel && put_as_user "$program" 755 <"$CINDREL" ;;
        readonly) as_user chmod 444 "$file" ;;
    esac
    status=0
    as_user "$program" --add-to-xscreensaver >"$work/add.out" 2>"$work/add.err" || status=$?
    [[ $status == 1 && ! -s $work/add.out && $(wc -l <"$work/add.err") == 1 ]] ||
        fail "$what: status $status: $(cat "$work/add.out" "$work/add.err")"
    cmp -s "$file" "$work/before-case" || fail "$what: the file changed"
    as_user chmod 644 "$file"
    pass "$what: refused in one line ($(cat "$work/add.err")), the file as it was"
done <<'CASES'
a path with a newline|newline
a read-only file|readonly
CASES
