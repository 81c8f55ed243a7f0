#!/usr/bin/env bash
# CINDREL.SCR is one self-contained Windows program: a GUI executable that
# imports only Windows' Known DLLs, with its resources (the name the Display
# control panel lists, the version information with the application title, the
# manifest) and an icon that Windows loads as the ball, pixel for pixel.
source "$(dirname "$0")/lib.sh" "$@"
OBJDUMP=${4:-x86_64-w64-mingw32-objdump}
WINDRES=${5:-x86_64-w64-mingw32-windres}
SPRITES=$(dirname "$0")/../../src/saver/sprites.cpp

# The Known DLLs of current Windows (HKLM\System\CurrentControlSet\Control\
# Session Manager\KnownDLLs, and ntdll): Windows loads these from System32 only,
# never from the folder of the program, so a DLL planted beside a downloaded
# saver cannot be loaded in their place. COMCTL32 is not one, but the manifest
# loads version 6 of it from the side-by-side store, not from that folder.
known_dlls=" advapi32.dll clbcatq.dll combase.dll comdlg32.dll coml2.dll difxapi.dll gdi32.dll gdiplus.dll "
known_dlls+="imagehlp.dll imm32.dll kernel32.dll msctf.dll msvcrt.dll normaliz.dll nsi.dll ntdll.dll ole32.dll "
known_dlls+="oleaut32.dll psapi.dll rpcrt4.dll sechost.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll "
known_dlls+="user32.dll wldap32.dll ws2_32.dll comctl32.dll "
"$OBJDUMP" -p "$SCR" >"$work/headers" || fail "$OBJDUMP could not read $SCR"
grep -q "^Subsystem.*(Windows GUI)" "$work/headers" || fail "not a Windows GUI program"
mapfile -t dlls < <(sed -n 's/^\tDLL Name: //p' "$work/headers")
((${#dlls[@]} > 0)) || fail "no imports found"
for dll in "${dlls[@]}"; do
    lower=${dll,,}
    [[ $known_dlls == *" $lower "* ]] || fail "imports $dll, which is not a Known DLL (Windows would look for it beside the saver)"
done
pass "imports only Known DLLs (and COMCTL32 side by side): ${dlls[*]}"

# What antivirus heuristics flag in an unsigned saver: setting the clock, and
# reaching into or pinning threads. The saver has one thread and reads the clock only.
kernel32=$(awk '/DLL Name: KERNEL32/ { k = 1; next } /DLL Name:/ { k = 0 } k && NF >= 2 { print $NF }' "$work/headers" |
    sort -u | tr '\n' ' ')
[[ -n $kernel32 ]] || fail "no functions listed for KERNEL32"
echo "KERNEL32 functions: $kernel32"
for function in SetSystemTime SuspendThread GetThreadContext SetThreadContext SetProcessAffinityMask; do
    [[ " $kernel32 " != *" $function "* ]] || fail "imports KERNEL32 $function"
done
pass "no clock-setting, thread-context, suspend or affinity imports from KERNEL32"

"$WINDRES" -i "$SCR" -O rc -o "$work/resources.rc" || fail "$WINDRES could not read the resources"
grep -q '^  1, "Cindrel"$' "$work/resources.rc" || fail "string 1 is not \"Cindrel\""
grep -q 'VALUE "FileDescription", "SCRNSAVE:Cindrel"' "$work/resources.rc" ||
    fail "the version information lacks the title \"SCRNSAVE:Cindrel\""
grep -q '^1 24 /\* RT_MANIFEST \*/' "$work/resources.rc" || fail "no manifest"
# The manifest is stored as its text.
grep -qa '<dpiAwareness[^>]*>PerMonitorV2' "$SCR" || fail "the manifest does not ask for per-monitor DPI awareness"
grep -qa 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$SCR" ||
    fail "the manifest does not ask for common controls 6"
pass "string 1 \"Cindrel\", version information \"SCRNSAVE:Cindrel\", manifest"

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
