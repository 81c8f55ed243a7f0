#!/usr/bin/env bash
# cmake --install, then the uninstall target: every file the install put in
# place is gone again (by install_manifest.txt), the program's own folders
# with them, and a file of someone else's in a shared folder stays. Also
# under DESTDIR, as a package build installs.
set -euo pipefail
BUILD=${1:?usage: uninstall.sh build-dir}
work=$(mktemp -d "${TMPDIR:-/tmp}/cindrel-uninstall.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# how | the prefix installed to | where its files land
for how in prefix destdir; do
    prefix=$work/$how root=$work/$how
    [[ $how == destdir ]] && prefix=/usr root=$work/$how/usr
    export DESTDIR=
    [[ $how == destdir ]] && DESTDIR=$work/$how
    mkdir -p "$root/bin"
    echo theirs >"$root/bin/theirs"
    cmake --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "$how: cmake --install: $(cat "$work/install.log")"
    [[ -x $root/bin/cindrel && -f $root/share/applications/screensavers/cindrel.desktop ]] ||
        fail "$how: not installed: $(find "$root" -type f)"
    installed=$(grep -c . "$BUILD/install_manifest.txt")
    cmake --build "$BUILD" --target uninstall >"$work/uninstall.log" 2>&1 || fail "$how: uninstall: $(cat "$work/uninstall.log")"
    grep -q "^cindrel: removed $installed of the $installed files in $BUILD/install_manifest.txt$" "$work/uninstall.log" ||
        fail "$how: it says $(grep cindrel: "$work/uninstall.log")"
    left=$(find "$root" \( -type f -o -type l \) ! -path "$root/bin/theirs")
    [[ -z $left ]] || fail "$how: left behind: $left"
    [[ -f $root/bin/theirs ]] || fail "$how: another program's file went too"
    [[ ! -e $root/libexec/cindrel && ! -e $root/share/doc/cindrel ]] || fail "$how: the program's own folders stay"
    pass "$how: the uninstall target removes the $installed files cmake --install put in place, and only those"
done
