#!/usr/bin/env bash
# CINDREL.SCR is one self-contained Windows program: a GUI executable that
# imports only Windows' own DLLs, with its resources (the name the Display
# control panel lists, the version information with the application title, the
# manifest) and an icon that Windows loads as the ball, pixel for pixel.
source "$(dirname "$0")/lib.sh" "$@"
OBJDUMP=${4:-x86_64-w64-mingw32-objdump}
WINDRES=${5:-x86_64-w64-mingw32-windres}
SPRITES=$(dirname "$0")/../../src/saver/sprites.cpp

# DLLs that come with every Windows.
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll "
system_dlls+="ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll "
"$OBJDUMP" -p "$SCR" >"$work/headers" || fail "$OBJDUMP could not read $SCR"
grep -q "^Subsystem.*(Windows GUI)" "$work/headers" || fail "not a Windows GUI program"
mapfile -t dlls < <(sed -n 's/^\tDLL Name: //p' "$work/headers")
((${#dlls[@]} > 0)) || fail "no imports found"
for dll in "${dlls[@]}"; do
    lower=${dll,,}
    [[ $system_dlls == *" $lower "* ]] || fail "imports $dll, which is not part of Windows"
done
pass "imports only Windows' DLLs: ${dlls[*]}"

"$WINDRES" -i "$SCR" -O rc -o "$work/resources.rc" || fail "$WINDRES could not read the resources"
# The Screen Saver Settings list shows string 1; the file's properties show the
# version information, whose description is for a user to read.
grep -q '^  1, "Cindrel"$' "$work/resources.rc" || fail "string 1 is not \"Cindrel\""
for field in 'ProductName", "Cindrel"' 'FileDescription", "Cindrel screen saver"' \
    'InternalName", "SCRNSAVE:Cindrel"' 'LegalCopyright", "Copyright (C) [0-9]\{4\} [^"]\+"' \
    'FileVersion", "[0-9]\+\.[0-9]\+"' 'ProductVersion", "[0-9]\+\.[0-9]\+"'; do
    grep -q "VALUE \"$field\$" "$work/resources.rc" ||
        fail "the version information lacks $field: $(grep VALUE "$work/resources.rc" | tr -s ' ')"
done
grep -q '^1 24 /\* RT_MANIFEST \*/' "$work/resources.rc" || fail "no manifest"
# The manifest is stored as its text.
grep -qa '<dpiAwareness[^>]*>PerMonitorV2' "$SCR" || fail "the manifest does not ask for per-monitor DPI awareness"
grep -qa 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$SCR" ||
    fail "the manifest does not ask for common controls 6"
pass "string 1 \"Cindrel\", version information with product, description, copyright and version, manifest"

# The 32-pixel icon: the 20 x 20 ball in its middle, clear where the mask is
# clear, in the ball's colours where it is opaque (# in the mask map).
awk '
    /kBallMap = \{/ { map = "ball"; n = 0; next }
    /kMaskMap = \{/ { map = "mask"; n = 0; next }
    /^};/ { map = "" }
    map != "" && match($0, /"[^"]*"/) {
        row = substr($0, RSTART + 1, RLENGTH - 2)
        if (map == "ball") ball[n++] = row; else mask[n++] = row
    }
    match($0, /case .+: return rgb\([0-9]+, *[0-9]+, *[0-9]+\)/) {
        split(substr($0, RSTART, RLENGTH), f, /[^0-9]+/)
        mark = substr($0, index($0, "'\''") + 1, 1)
        colour[mark] = sprintf("%02X%02X%02X", f[2], f[3], f[4])
    }
    END {
        for (y = 0; y < 32; y++) {
            line = ""
            for (x = 0; x < 32; x++) {
                word = "------"
                if (x >= 6 && x < 26 && y >= 6 && y < 26 && substr(mask[y - 6], x - 5, 1) == "#") {
                    m = substr(ball[y - 6], x - 5, 1)
                    word = (m in colour) ? colour[m] : "000000"
                }
                line = line (x ? " " : "") word
            }
            print line
        }
    }' "$SPRITES" >"$work/icon.expected"
(($(grep -c . "$work/icon.expected") == 32)) && grep -q FF0000 "$work/icon.expected" ||
    fail "could not read the ball from $SPRITES"

start_session
win "$TOOLS/icon_pixels.exe" "$SCR" 32 | tr -d '\r' >"$work/icon.loaded" || fail "Windows could not load icon 1"
diff "$work/icon.expected" "$work/icon.loaded" >"$work/icon.diff" ||
    fail "the icon is not the ball: $(head -20 "$work/icon.diff")"
pass "icon 1 at 32 pixels is the ball, pixel for pixel"
