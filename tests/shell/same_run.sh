# shellcheck shell=bash
# shellcheck disable=SC2154  # $work and $RENDER come from the sourcing test
# Shared by the tests that compare a real program's run with cindrel-render's
# (tests/x11/same_run.sh, tests/wine/same_run.sh). The sourcing test sets
# $work, $RENDER and $work/picture.png (what the screen shows), and defines
#   store_settings SENSY CRAZY SPEED   the program's stored settings
#   run_saver SEED STEPS DUMP          a run of the real program that writes
#                                      DUMP/snapshot.ppm and DUMP/step-STEPS.ppm

# seed, SensyBall, CrazyBall, speed, steps
same_run_cases=(
    "1 1 1 9 240"
    "42 1 0 5 180"
    "7 0 1 3 180"
    "123456789 1 1 1 120"
)

# pixels_differ A B: how many pixels differ between two pictures of one size.
pixels_differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

same_runs() {
    local case seed sensy crazy speed steps flags dump
    for case in "${same_run_cases[@]}"; do
        read -r seed sensy crazy speed steps <<<"$case"
        dump=$work/dump-$seed
        mkdir -p "$dump"
        store_settings "$sensy" "$crazy" "$speed"
        run_saver "$seed" "$steps" "$dump"
        [[ -f $dump/snapshot.ppm && -f $dump/step-$steps.ppm ]] ||
            fail "seed $seed: the run wrote no dump after step $steps: $(ls "$dump")"
        [[ $(pixels_differ "$work/picture.png" "$dump/snapshot.ppm") == 0 ]] ||
            fail "seed $seed: the snapshot differs from the screen in $(pixels_differ "$work/picture.png" "$dump/snapshot.ppm") pixels"
        (($(pixels_differ "$dump/snapshot.ppm" "$dump/step-$steps.ppm") > 0)) ||
            fail "seed $seed: nothing was drawn by step $steps"
        flags=(--seed "$seed" --steps "$steps" --speed "$speed" --no-progress)
        ((sensy)) && flags+=(--sensy) || flags+=(--no-sensy)
        ((crazy)) && flags+=(--crazy) || flags+=(--no-crazy)
        "$RENDER" "${flags[@]}" "$work/picture.png" -o "$dump/render.png" >"$work/render.log" 2>&1 ||
            fail "cindrel-render ${flags[*]}: $(cat "$work/render.log")"
        local differ
        differ=$(pixels_differ "$dump/render.png" "$dump/step-$steps.ppm")
        [[ $differ == 0 ]] || {
            cp "$dump/render.png" "$dump/step-$steps.ppm" "${TMPDIR:-/tmp}/" 2>/dev/null || true
            fail "seed $seed ($sensy $crazy speed $speed): step $steps differs from cindrel-render's in $differ pixels"
        }
        pass "seed $seed, SensyBall $sensy, CrazyBall $crazy, speed $speed: step $steps is cindrel-render's frame"
    done
}
