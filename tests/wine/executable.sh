#!/usr/bin/env bash
# CINDREL.SCR is one self-contained Windows program: a GUI executable that
# imports only Windows' Known DLLs, with its resources (the name the Display
# control panel lists, the version information with the application title, the
# manifest) and an icon that Windows loads as the ball, pixel for pixel.
source "$(dirname "$0")/lib.sh" "$@"
OBJDUMP=${4:-x86_64-w64-mingw32-objdump}
WINDRES=${5:-x86_64-w64-mingw32-windres}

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

# Icon 1 at every size Windows asks for, as Windows loads it: the ball drawn
# from its maps, clear where the mask is clear. The build writes what each size
# must hold (cindrel-icon --pixels; the Linux build's icon tests check those
# lists against the maps), so a size missing from the icon, which Windows would
# scale from another, fails here.
start_session
for size in 16 20 24 32 40 48 64 256; do
    [[ -s $TOOLS/icon/$size.txt ]] || fail "$TOOLS/icon/$size.txt is missing: it is written by the Windows build"
    win "$TOOLS/icon_pixels.exe" "$SCR" "$size" | tr -d '\r' >"$work/icon.loaded" ||
        fail "Windows could not load icon 1 at $size pixels"
    diff "$TOOLS/icon/$size.txt" "$work/icon.loaded" >"$work/icon.diff" ||
        fail "icon 1 at $size pixels is not the ball: $(head -20 "$work/icon.diff")"
done
pass "icon 1 at 16, 20, 24, 32, 40, 48, 64 and 256 pixels is the ball, pixel for pixel"

# The forms' small icon (title bar, task bar) is the icon's own 16-pixel image,
# not the large one shrunk. Wine hands a window's icons to the window manager
# as _NET_WM_ICON, width, height and ARGB words for each, which xprop reads.
start_scr /c
wait_for 400 eval 'xdotool search --onlyvisible --name "^Cindrel Setup\$" >/dev/null 2>&1' ||
    fail "the settings dialog did not open"
xwindow=$(xdotool search --onlyvisible --name "^Cindrel Setup\$" | head -1)
wait_for 100 eval "xprop -id $xwindow -notype 32c _NET_WM_ICON | grep ' = ' >/dev/null" ||
    fail "the settings dialog shows no icon"
xprop -id "$xwindow" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n' >"$work/net_wm_icon"
# Each icon in turn; print the 16 x 16 one as the helper prints icons.
awk '
    { word[NR] = $0 }
    END {
        i = 1
        while (i < NR) {
            w = word[i]; h = word[i + 1]; i += 2
            if (w == 16 && h == 16) {
                for (y = 0; y < 16; y++) {
                    line = ""
                    for (x = 0; x < 16; x++) {
                        v = word[i + y * 16 + x] + 0
                        alpha = int(v / 16777216)
                        line = line (x ? " " : "") (alpha ? sprintf("%06X", v % 16777216) : "------")
                    }
                    print line
                }
                exit
            }
            i += w * h
        }
    }' "$work/net_wm_icon" >"$work/small.shown"
[[ -s $work/small.shown ]] || fail "the settings dialog has no 16-pixel icon: $(head -c 300 "$work/net_wm_icon")"
diff "$TOOLS/icon/16.txt" "$work/small.shown" >"$work/small.diff" ||
    fail "the dialog's small icon is not the 16-pixel image: $(head -5 "$work/small.diff")"
pass "the settings dialog's small icon is the icon's 16-pixel image"
