# shellcheck shell=bash
# shellcheck source-path=SCRIPTDIR
# shellcheck disable=SC2034  # RENDER is for the sourcing test
# Shared by the GNOME and KDE Plasma tests: the desktop's real compositor
# (gnome-shell 43 headless, or kwin_wayland --virtual) with one or more
# virtual monitors, run as a throwaway user under dbus-run-session, with
# PipeWire, WirePlumber and xdg-desktop-portal with the desktop's own backend
# in the session; a known picture as the desktop's background; what the
# screen shows read through the compositor's screenshot D-Bus (screen.py),
# and input through mutter's RemoteDesktop D-Bus (gnome_input.py) or KWin's
# fake-input protocol (kde_input). Built on the Wayland tests' lib.sh, whose
# user, saver and input helpers these use as they are (and the tests use its
# stand-in portal, tests/wayland/stand_in_portal.cpp, where they need answers
# the desktop's portal does not give).
# Usage in a test: source lib.sh "$@"
#   (arguments: gnome|kde, the cindrel program, the KDE input helper, cindrel-render)
# Before start_desktop a test may set MONITORS, the sizes of its monitors.

DESKTOP=${1:?usage: test.sh gnome|kde path/to/cindrel path/to/kde_input path/to/cindrel-render}
shift
[[ $DESKTOP == gnome || $DESKTOP == kde ]] || { echo "no such desktop: $DESKTOP" >&2; exit 2; }
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../wayland/lib.sh" "$@"
RENDER=${3:?usage: test.sh gnome|kde path/to/cindrel path/to/kde_input path/to/cindrel-render}

# The monitors left to right, tops aligned, as both compositors lay them out.
# kwin_wayland --virtual gives every output the same size: the first one's.
MONITORS=(1920x1080)
monitor_x=() monitor_w=() monitor_h=()
compositor_log=$work/compositor.log

fail() {
    echo "FAIL: $*" >&2
    [[ -f $compositor_log ]] && grep -v '^$' "$compositor_log" | tail -8 >&2
    exit 1
}

# layout: the monitors' places, and WIDTH x HEIGHT the whole layout's (what
# the shots hold).
layout() {
    local size x=0 w h
    WIDTH=0 HEIGHT=0
    monitor_x=() monitor_w=() monitor_h=()
    for size in "${MONITORS[@]}"; do
        [[ $DESKTOP == kde ]] && size=${MONITORS[0]}
        w=${size%x*} h=${size#*x}
        monitor_x+=("$x") monitor_w+=("$w") monitor_h+=("$h")
        x=$((x + w))
        ((h > HEIGHT)) && HEIGHT=$h
    done
    WIDTH=$x
}

# The desktop's picture over the whole layout: a gradient from side to side
# and from top to bottom, so that each monitor's part is its own and a
# monitor shown in another's place shows; nothing in it is white or near it,
# so that a white frame shows anywhere. Kept in $work/picture.png.
make_desktop_picture() {
    convert -size "${WIDTH}x${HEIGHT}" -define gradient:direction=east gradient:'#2040c0-#d09030' \
        \( -size "${WIDTH}x${HEIGHT}" gradient:'#000000-#006020' \) -compose plus -composite \
        -depth 8 "$work/picture.png"
    put_as_user "$test_home/picture.png" 644 <"$work/picture.png"
}

# bus_config FILE TYPE ADDRESS: a bus of the test's own; the session one
# finds the installed services (the portals, PipeWire's) as a login's would.
bus_config() {
    {
        echo "<busconfig><type>$2</type><listen>$3</listen><auth>EXTERNAL</auth>"
        [[ $2 == session ]] && echo "<standard_session_servicedirs/>"
        echo '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
        echo '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>'
    } >"$1"
    chmod 644 "$1"
}

# GNOME's settings, in the key file GSETTINGS_BACKEND=keyfile reads: the
# picture spread over the layout, no animations to wait through, no banners
# (a headless shell says at start that it cannot lock the screen), and no
# screen saver or lock of GNOME's own.
gnome_settings() {
    put_as_user "$test_home/.config/glib-2.0/settings/keyfile" 644 <<EOF
[org/gnome/desktop/background]
picture-uri='file://$test_home/picture.png'
picture-uri-dark='file://$test_home/picture.png'
picture-options='spanned'
[org/gnome/desktop/interface]
enable-animations=false
[org/gnome/desktop/notifications]
show-banners=false
[org/gnome/desktop/session]
idle-delay=uint32 0
[org/gnome/desktop/screensaver]
idle-activation-enabled=false
lock-enabled=false
EOF
}

# compositor_command: the desktop's compositor, for the monitors.
compositor_command() {
    local size
    if [[ $DESKTOP == gnome ]]; then
        compositor=(gnome-shell --headless --wayland --no-x11 --wayland-display "$WAYLAND_DISPLAY")
        for size in "${MONITORS[@]}"; do compositor+=(--virtual-monitor "$size"); done
    else
        # Run from a copy: the installed binary's file capability makes the
        # loader refuse it to a user not logged in.
        as_user cp /usr/bin/kwin_wayland "$test_home/bin/kwin_wayland" || fail "could not copy kwin_wayland"
        compositor=("$test_home/bin/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts
                    --no-kactivities --socket "$WAYLAND_DISPLAY" --width "${monitor_w[0]}"
                    --height "${monitor_h[0]}" --output-count "${#MONITORS[@]}")
    fi
}

# start_desktop: the user, its buses, the compositor and the session's
# services; returns once the screen shows the picture, in $work/before.rgb.
start_desktop() {
    make_user
    install_program
    CINDREL=$user_cindrel
    local tool
    for tool in screen.py gnome_input.py; do
        put_as_user "$test_home/bin/$tool" 755 <"$here/$tool" || fail "could not copy $tool for $test_user"
    done
    if [[ $DESKTOP == kde ]]; then
        put_as_user "$test_home/bin/kde_input" 755 <"$POINTER" || fail "could not copy kde_input for $test_user"
        POINTER=$test_home/bin/kde_input
    else
        POINTER=$test_home/bin/gnome_input.py
    fi
    runtime=$test_home/runtime
    layout
    make_desktop_picture
    [[ $DESKTOP == gnome ]] && gnome_settings

    # gnome-shell stops at start without a system bus: a stand-in with no services.
    bus_config "$work/system-bus.conf" system "unix:path=$runtime/system-bus"
    as_user dbus-daemon --config-file="$work/system-bus.conf" --nofork >"$work/system-bus.log" 2>&1 &
    started+=($!)
    wait_for 200 test -S "$runtime/system-bus" || fail "no stand-in system bus: $(cat "$work/system-bus.log")"
    bus_config "$work/session-bus.conf" session "unix:path=$runtime/bus"
    WAYLAND_DISPLAY=wayland-cindrel
    compositor_command
    # No FUSE mount of gvfs in the runtime folder (the user's removal could
    # not enter it); GNOME's settings from the key file. KWin shows its
    # fake-input global to any client with KWIN_WAYLAND_NO_PERMISSION_CHECKS,
    # and answers a screenshot reader with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS
    # (the first alone was refused, "NoAuthorized"); the portals keep their
    # own checks.
    as_user DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system-bus" XDG_CURRENT_DESKTOP="${DESKTOP^^}" \
        XDG_SESSION_TYPE=wayland GVFS_DISABLE_FUSE=1 GIO_USE_VFS=local GSETTINGS_BACKEND=keyfile \
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        dbus-run-session --config-file="$work/session-bus.conf" -- "${compositor[@]}" >"$compositor_log" 2>&1 &
    started+=($!)
    user_session_bus=unix:path=$runtime/bus
    wait_for 1200 test -S "$runtime/$WAYLAND_DISPLAY" || fail "the compositor did not start"
    start_session_services
    wait_for 1200 shows_desktop || fail "the screen does not show the desktop's picture"
    shot "$work/before.rgb"
}

# The session's services: PipeWire with WirePlumber, what the portals are
# started with, and the input helper.
start_session_services() {
    as_user XDG_CURRENT_DESKTOP="${DESKTOP^^}" XDG_SESSION_TYPE=wayland \
        dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE ||
        fail "the session bus took no activation environment"
    as_user pipewire >"$work/pipewire.log" 2>&1 &
    started+=($!)
    wait_for 400 test -S "$runtime/pipewire-0" || fail "no PipeWire: $(cat "$work/pipewire.log")"
    as_user wireplumber >"$work/wireplumber.log" 2>&1 &
    started+=($!)
    wait_for 1200 screen_answers || fail "the compositor's screenshot D-Bus does not answer: $(cat "$work/screen.log")"
    start_pointer
    # GNOME opens on its overview: Escape leaves it for the desktop.
    [[ $DESKTOP == gnome ]] && pointer key Escape
    [[ $DESKTOP == kde ]] && start_background
    return 0
}

# KDE's desktop is black without Plasma's shell: swaybg puts each monitor's
# part of the picture behind everything (KWin has layer-shell).
start_background() {
    local i args=()
    for i in "${!monitor_x[@]}"; do
        convert "$work/picture.png" -crop "${monitor_w[i]}x${monitor_h[i]}+${monitor_x[i]}+0" +repage \
            "$work/part-$i.png"
        put_as_user "$test_home/part-$i.png" 644 <"$work/part-$i.png"
        args+=(-o "Virtual-$i" -i "$test_home/part-$i.png" -m stretch)
    done
    as_user swaybg "${args[@]}" >"$work/swaybg.log" 2>&1 &
    started+=($!)
}

# ping_portal: xdg-desktop-portal started and answering. On a loaded machine
# starting it and its backend by bus activation can take longer than the
# saver waits: this is the set-up's wait, two minutes at most.
ping_portal() {
    as_user dbus-send --session --print-reply --reply-timeout=120000 --dest=org.freedesktop.portal.Desktop \
        /org/freedesktop/portal/desktop org.freedesktop.DBus.Peer.Ping >"$work/ping.log" 2>&1 ||
        fail "the portal did not start: $(cat "$work/ping.log")"
}

# The question of `cindrel --grant` (on the two monitors MONITORS names:
# both chosen). GNOME's chooser, to the keyboard: Tab puts the focus on the
# first monitor's row and chooses it; Ctrl+Down and Ctrl+Space choose the
# second as well; Ctrl+Tab leaves the list, through Cancel to Share. (The
# dialog takes its first modifier as nothing: a lone Shift spends it.)
# KDE's takes no keyboard focus on its list: the pointer, from its start at
# the first monitor's centre, clicks the two monitors (the second row of its
# grid, after "Full Workspace" and "New Virtual Output"), then Share, where
# KWin puts the dialog (centred on the first monitor).
answer() {
    if [[ $DESKTOP == gnome ]]; then
        pointer key Tab Shift_L Control_L+Down Control_L+space Control_L+Tab Control_L+Tab space
    else
        pointer move -122 140
        pointer click
        pointer move 222 0
        pointer click
        pointer move 17 106
        pointer click
    fi
}
holds_still() { cp "$work/now.rgb" "$work/still.rgb" && shot "$work/now.rgb" && cmp -s "$work/now.rgb" "$work/still.rgb"; }
asks() { ! running "$grant" || { shot "$work/now.rgb" && (($(differing "$work/before.rgb" "$work/now.rgb") > 2000)); }; }
# grant_once: cindrel --grant, its question answered; its status in $status.
grant_once() {
    as_user "$CINDREL" --grant >"$work/grant.log" 2>&1 &
    grant=$!
    started+=("$grant")
    wait_for 1200 asks || true
    running "$grant" || fail "cindrel --grant asks nothing: $(cat "$work/grant.log")"
    wait_for 200 holds_still || fail "the question does not hold still"
    answer
    wait_pid 30 "$grant"
}

# shot FILE [cursor]: the whole layout as raw 8-bit RGB, through the
# compositor's screenshot D-Bus (the live cursor drawn in with `cursor`).
shot() {
    as_user python3 "$test_home/bin/screen.py" "$DESKTOP" shot "$runtime/shot.img" ${2:+"$2"} \
        >"$work/screen.log" 2>&1 || return 1
    convert "$runtime/shot.img" -depth 8 "rgb:$1"
}
screen_answers() { shot "$work/now.rgb"; }

# kept SHOT NAME: a shot kept as a PNG outside the scratch folder, for a
# failure to point at; says where.
kept() {
    local file=${TMPDIR:-/tmp}/cindrel-$DESKTOP-$2.png
    convert -size "${WIDTH}x$HEIGHT" -depth 8 "rgb:$1" "$file" && echo "$file"
}

# crop SHOT X Y W H OUT: a part of a layout's shot, as raw RGB.
crop() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" -crop "$4x$5+$2+$3" +repage -depth 8 "rgb:$6"
}

# shows_desktop: every monitor's lower right corner shows the picture (GNOME's
# overview, a window or black would not), and the screen holds still.
shows_desktop() {
    local i x
    shot "$work/now.rgb" || return 1
    convert "$work/picture.png" -depth 8 "rgb:$work/picture.rgb"
    for i in "${!monitor_x[@]}"; do
        x=$((monitor_x[i] + monitor_w[i] - 48))
        crop "$work/now.rgb" "$x" $((monitor_h[i] - 48)) 32 32 "$work/corner.rgb"
        crop "$work/picture.rgb" "$x" $((monitor_h[i] - 48)) 32 32 "$work/picture-corner.rgb"
        (($(compare -metric AE -fuzz 4% -size 32x32 -depth 8 "rgb:$work/corner.rgb" \
            "rgb:$work/picture-corner.rgb" null: 2>&1 || true) < 16)) || return 1
    done
    cp "$work/now.rgb" "$work/still.rgb"
    shot "$work/now.rgb" && cmp -s "$work/now.rgb" "$work/still.rgb"
}
