#!/usr/bin/env bash
# The Debian package: CPack makes cindrel_<version>_<architecture>.deb;
# lintian --pedantic finds no error and no warning, and the README explains
# every tag it does report; it holds the installed files (the theme entry for
# MATE's and XFCE's screen savers among them), depends on what its
# libraries need and on fonts-liberation; its program is stripped and, taken
# out of the package, runs --version, also through the xscreensaver link; the
# settings file for xscreensaver-settings is well formed and asks only for
# options the program takes; no binary in it names a test hook. BUILD is the
# linux preset's build, which has no test hooks.
set -euo pipefail
BUILD=${1:?usage: package.sh build-dir version README}
VERSION=${2:?}
README=${3:?}

work=$(mktemp -d "${TMPDIR:-/tmp}/cindrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
# shellcheck source=tests/package/no_test_hooks.sh
source "$(dirname "$0")/no_test_hooks.sh"

[[ -f $BUILD/CPackConfig.cmake ]] ||
    fail "$BUILD is not built: the package comes from the linux preset (cmake --preset linux && cmake --build --preset linux)"

deb=$work/out/cindrel_${VERSION}_$(dpkg --print-architecture).deb
cpack --config "$BUILD/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work/out")"
pass "CPack made $(basename "$deb")"

# Root is fine here; lintian only says it would rather not.
lintian --pedantic --display-info --display-experimental "$deb" 2>&1 | grep -v 'root privileges' >"$work/lintian" || true
! grep -E '^[EW]: ' "$work/lintian" || fail "lintian: $(cat "$work/lintian")"
while read -r _ _ tag _; do
    grep -q -e "$tag" "$README" || fail "lintian tag $tag is not explained in the README"
done < <(grep -E '^[IPX]: ' "$work/lintian" || true)
pass "lintian --pedantic: no error, no warning; $(grep -c . "$work/lintian" || true) tags, each explained"

dpkg-deb -c "$deb" | awk '{ print $6, $7, $8 }' | sed 's/ *$//' >"$work/contents"
expected=(
    "./usr/bin/cindrel"
    "./usr/libexec/cindrel/cindrel-dialogs"
    "./usr/libexec/xscreensaver/cindrel -> ../../bin/cindrel"
    "./usr/share/xscreensaver/config/cindrel.xml"
    "./usr/share/man/man6/cindrel.6.gz"
    "./usr/share/applications/cindrel.desktop"
    "./usr/share/applications/screensavers/cindrel.desktop"
    "./usr/lib/systemd/user/cindrel-idle.service"
    "./usr/share/cindrel/cindrel-idle.desktop"
    "./usr/share/doc/cindrel/copyright"
    "./usr/share/doc/cindrel/changelog.gz"
)
for size in 16 22 24 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/cindrel.png"); done
for file in "${expected[@]}"; do
    grep -qxF -e "$file" "$work/contents" || fail "the package lacks $file: $(cat "$work/contents")"
done
pass "dpkg-deb -c lists the ${#expected[@]} installed files"

depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-liberation qt6-wayland libsystemd0 libpipewire-0.3-0 libc6 libqt6widgets6 libxcb1 libxcb-shm0 libxcb-screensaver0 libxcb-randr0 libxcb-sync1 \
    libwayland-client0 libpng16-16 libjpeg62-turbo zlib1g; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
pass "Depends: $depends"

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/cindrel
file -L "$program" | grep ', stripped' >/dev/null || fail "not stripped: $(file -L "$program")"
[[ $("$program" --version) == "cindrel $VERSION" ]] || fail "--version says $("$program" --version)"
[[ $(readlink -f "$work/root/usr/libexec/xscreensaver/cindrel") == "$(readlink -f "$program")" ]] ||
    fail "the xscreensaver link does not lead to the program"
[[ $("$work/root/usr/libexec/xscreensaver/cindrel" --version) == "cindrel $VERSION" ]] || fail "--version through the link"
dialogs=$work/root/usr/libexec/cindrel/cindrel-dialogs
file -L "$dialogs" | grep ', stripped' >/dev/null || fail "not stripped: $(file -L "$dialogs")"
# The run links no toolkit: only the dialogs program does.
! objdump -p "$program" | grep 'NEEDED.*Qt' >/dev/null || fail "the program links Qt: $(objdump -p "$program" | grep NEEDED)"
objdump -p "$dialogs" | grep 'NEEDED.*libQt6Widgets' >/dev/null || fail "the dialogs program does not link Qt Widgets"
# Taken out of the package, the program finds its dialogs: /c without a display says so from there.
[[ $(env -u DISPLAY -u QT_QPA_PLATFORM "$program" /c 2>&1) == "cindrel: no display: "* ]] ||
    fail "/c from the extracted program: $(env -u DISPLAY "$program" /c 2>&1)"
pass "the extracted programs are stripped; cindrel says 'cindrel $VERSION', also through the link, links no Qt, and finds cindrel-dialogs"

mapfile -t binaries < <(find "$work/root" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' _ {} \; -print)
((${#binaries[@]} >= 2)) || fail "fewer binaries than cindrel and cindrel-render: ${binaries[*]}"
no_test_hooks "${binaries[@]}"
pass "no binary in the package names a CINDREL_TEST_ variable (${binaries[*]#"$work/root"})"

entry=$work/root/usr/share/applications/cindrel.desktop
for line in "Name=Cindrel Settings" "Exec=cindrel /c" "Icon=cindrel" "Type=Application"; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/cindrel.png
    [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] || fail "icon $icon is $(identify -format '%wx%h' "$icon")"
done
pass "the desktop entry runs cindrel /c with the ball icon at every hicolor size"

# The theme MATE's and XFCE's screen savers find: the hack through the package's link.
theme=$work/root/usr/share/applications/screensavers/cindrel.desktop
for line in "Exec=/usr/libexec/xscreensaver/cindrel --root" "TryExec=/usr/libexec/xscreensaver/cindrel" \
    "Categories=Screensaver;" "Type=Application" "Name=Cindrel"; do
    grep -qxF "$line" "$theme" || fail "the theme entry lacks $line: $(cat "$theme")"
done
desktop-file-validate "$theme" | grep -v 'hint:' | grep . && fail "desktop-file-validate: $(desktop-file-validate "$theme")"
pass "the theme entry runs the hack link with --root for MATE and XFCE"

xml=$work/root/usr/share/xscreensaver/config/cindrel.xml
xmllint --noout "$xml" || fail "cindrel.xml is not well formed"
[[ $(xmllint --xpath 'string(/screensaver/@name)' "$xml") == cindrel ]] || fail "cindrel.xml names another program"
# Every option the settings program may add, at both ends of a slider; without
# a display a hack fails with 1 where an option it does not take fails with 2.
arguments=("$(xmllint --xpath 'string(//command/@arg)' "$xml")")
for attribute in arg-set arg-unset; do
    while read -r value; do [[ -n $value ]] && arguments+=("$value"); done < <(
        xmllint --xpath "//*/@$attribute" "$xml" 2>/dev/null | sed -n 's/.*="\(.*\)"/\1/p')
done
for end in low high; do
    slider=$(xmllint --xpath 'string(//number/@arg)' "$xml")
    arguments+=("${slider/\%/$(xmllint --xpath "string(//number/@$end)" "$xml")}")
done
for argument in "${arguments[@]}"; do
    status=0
    # shellcheck disable=SC2086
    env -u DISPLAY -u XSCREENSAVER_WINDOW "$program" --root $argument >/dev/null 2>&1 || status=$?
    ((status == 1)) || fail "cindrel --root $argument: status $status"
done
pass "cindrel.xml is well formed and its options (${arguments[*]}) are all taken"
