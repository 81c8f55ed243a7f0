#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# What the settings program shows is what runs. The hack's xml is applied as
# xscreensaver-settings applies it (a slider at its default adds nothing; a
# check box adds its arg-set when ticked, its arg-unset when not, and shows
# ticked by default when it has no arg-set), to the command line of
# programs:, and the hack run with that command line (a test build's fixed
# seed, dumped after K steps) draws exactly what cindrel-render draws with the
# speed and the families the settings show. The stored settings, set to the
# opposite of everything, change nothing. Both check boxes turn their family
# off and back on.
source "$(dirname "$0")/lib.sh" "$1" "$2"
RENDER=${3:?usage: hack_options.sh cindrel x11_probe cindrel-render}
XML=$(dirname "$0")/../../packaging/cindrel.xml
source "$(dirname "$0")/../shell/same_run.sh"

start_xvfb
set_picture
export HOME=$work/home
mkdir -p "$HOME" && printf 'grabDesktopImages: True\n' >"$HOME/.xscreensaver"
settings ColorA=0 ColorB=0 ColorE=9

attribute() { xmllint --xpath "string($1)" "$XML"; }
slider_default=$(attribute '//number[@id="speed"]/@default')
# command SPEED SENSY CRAZY: the command line the settings program writes for
# those widget states (SENSY, CRAZY: 1 ticked, 0 not).
command_for() {
    local words=("$(attribute '//command/@arg')") box state set unset
    if [[ $1 != "$slider_default" ]]; then
        local arg
        arg=$(attribute '//number[@id="speed"]/@arg')
        words+=("${arg/\%/$1}")
    fi
    for box in sensy crazy; do
        [[ $box == sensy ]] && state=$2 || state=$3
        set=$(attribute "//boolean[@id=\"$box\"]/@arg-set")
        unset=$(attribute "//boolean[@id=\"$box\"]/@arg-unset")
        if ((state)); then [[ -z $set ]] || words+=("$set"); else [[ -z $unset ]] || words+=("$unset"); fi
    done
    echo "${words[*]}"
}
# shown BOX: how the settings program shows a check box at its default.
shown() { [[ -z $(attribute "//boolean[@id=\"$1\"]/@arg-set") ]] && echo 1 || echo 0; }
[[ $(shown sensy) == 1 && $(shown crazy) == 1 && $slider_default == 1 ]] ||
    fail "the xml's defaults are not the program's (speed 1, both families on): $slider_default $(shown sensy) $(shown crazy)"

# speed, SensyBall, CrazyBall as the widgets show them; the last row ticks
# both boxes again after the rows that unticked them.
cases=(
    "1 1 1"
    "1 0 1"
    "1 1 0"
    "5 1 1"
    "9 0 0"
    "1 1 1"
)
seed=4242 steps=150
for case in "${cases[@]}"; do
    read -r speed sensy crazy <<<"$case"
    # shellcheck disable=SC2207
    words=($(command_for "$speed" "$sensy" "$crazy"))
    dump=$work/dump-$speed$sensy$crazy
    mkdir -p "$dump"
    CINDREL_TEST_SEED=$seed CINDREL_TEST_STEPS=$steps CINDREL_TEST_DUMP=$dump start_cindrel "${words[@]}"
    wait_exit 60
    [[ $status == 0 ]] || fail "${words[*]}: status $status: $(cat "$work/cindrel.log")"
    [[ -f $dump/step-$steps.ppm ]] || fail "${words[*]}: no dump after step $steps (a build without test hooks?)"
    flags=(--seed "$seed" --steps "$steps" --speed "$speed" --no-progress)
    ((sensy)) && flags+=(--sensy) || flags+=(--no-sensy)
    ((crazy)) && flags+=(--crazy) || flags+=(--no-crazy)
    "$RENDER" "${flags[@]}" "$work/picture.png" -o "$dump/render.png" >"$work/render.log" 2>&1 ||
        fail "cindrel-render ${flags[*]}: $(cat "$work/render.log")"
    differ=$(pixels_differ "$dump/render.png" "$dump/step-$steps.ppm")
    [[ $differ == 0 ]] || fail "\"${words[*]}\" (shown: speed $speed, SensyBall $sensy, CrazyBall $crazy): $differ pixels differ from that run"
    display -window root "$work/picture.png" || true
    pass "shown speed $speed, SensyBall $sensy, CrazyBall $crazy: \"${words[*]}\" runs just that"
done
