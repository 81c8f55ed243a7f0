#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# One rule for the options of both programs: an option they do not know is
# refused with one line and status 2, with one dash as with two (cindrel
# keeps the one-dash forms of its own options that xscreensaver's lists use,
# and "-s", a dash for the slash, as the Windows switch that does nothing); a
# value that is not a number where a number is wanted is refused; both say
# their version; and each --help has its descriptions in one column.
source "$(dirname "$0")/lib.sh" "$@"
RENDER=${3:?usage: options.sh cindrel x11_probe cindrel-render}

# program | arguments | status | the one line: on standard output (out:) or
# standard error (err:), or - for none at all
cases=(
    'cindrel|-bogus|2|err:^cindrel: unknown option "-bogus" \(see --help\)$'
    'cindrel|--bogus|2|err:^cindrel: unknown option "--bogus" \(see --help\)$'
    'cindrel|-display :0 /s|2|err:^cindrel: unknown option "-display"'
    'cindrel|-platform offscreen|2|err:^cindrel: unknown option "-platform"'
    'cindrel|-root -bogus|2|err:^cindrel: unknown option "-bogus"'
    'cindrel|-s|0|-'
    'cindrel|-x 12|0|-'
    'cindrel|-version|0|out:^cindrel [0-9][0-9.]*$'
    'cindrel|--version|0|out:^cindrel [0-9][0-9.]*$'
    'cindrel|--root --speed abc|2|err:^cindrel: --speed wants a number, not "abc"$'
    'cindrel|-root -speed 5x|2|err:^cindrel: --speed wants a number, not "5x"$'
    'cindrel|--root --speed=|2|err:^cindrel: --speed wants a number, not ""$'
    'cindrel|--root --window-id zz|2|err:^cindrel: not a window id: "zz"$'
    'cindrel|-remove-from-xscreensaver --root|2|err:^cindrel: --remove-from-xscreensaver takes no other argument$'
    'cindrel-render|-bogus -o x.png|2|err:^cindrel-render: unknown option "-bogus" \(see --help\)$'
    'cindrel-render|--bogus -o x.png|2|err:^cindrel-render: unknown option "--bogus" \(see --help\)$'
    'cindrel-render|-seed 7 -o x.png|2|err:^cindrel-render: unknown option "-seed"'
    'cindrel-render|--speed abc -o x.png|2|err:^cindrel-render: --speed wants a number, 1 \(slow\) to 9 \(fast\), not "abc"$'
    'cindrel-render|--speed=5x -o x.png|2|err:^cindrel-render: --speed wants a number'
    'cindrel-render|--steps abc -o x.png|2|err:^cindrel-render: --steps wants a whole number'
    'cindrel-render|--version|0|out:^cindrel-render [0-9][0-9.]*$'
)
cd "$work"
for case in "${cases[@]}"; do
    IFS='|' read -r program arguments expected line <<<"$case"
    binary=$CINDREL
    [[ $program == cindrel-render ]] && binary=$RENDER
    status=0
    # shellcheck disable=SC2086  # the arguments are words
    env -u DISPLAY -u XSCREENSAVER_WINDOW timeout 20 "$binary" $arguments >out 2>err || status=$?
    what="$program $arguments: status $status, $(cat out err)"
    ((status == expected)) || fail "$what (expected $expected)"
    if [[ $line == - ]]; then
        [[ ! -s out && ! -s err ]] || fail "$what (expected no output)"
    else
        stream=${line%%:*} pattern=${line#*:} other=err
        [[ $stream == err ]] && other=out
        [[ $(wc -l <"$stream") == 1 && ! -s $other ]] || fail "$what (expected one line on std$stream)"
        grep -Eq -e "$pattern" "$stream" || fail "$what (expected /$pattern/)"
    fi
    [[ ! -e x.png ]] || fail "$what: wrote x.png"
    pass "$program $arguments: status $status${line:+, $(cat out err)}"
done

# Each option's description starts in the same column (a name too long for
# it stands on a line of its own).
for binary in "$CINDREL" "$RENDER"; do
    columns=$("$binary" --help | awk '/^  --?[a-z]/ { rest = substr($0, 3); if (match(rest, /  +/)) print RSTART + RLENGTH + 1 }' |
        sort -u)
    [[ $(wc -l <<<"$columns") == 1 ]] || fail "$(basename "$binary") --help: descriptions start at columns ${columns//$'\n'/ }"
    pass "$(basename "$binary") --help: every description at column $columns"
done
