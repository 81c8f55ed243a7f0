#!/usr/bin/env bash
# cindrel-render's steps per second at 1920 x 1080 (its built-in test pattern),
# without output (only the last frame is written) and with every frame written
# (lossless and lossy WebP, PNG files). Each rate is taken between a short and
# a long run, so the start (the pattern, the first frame's full encode) does
# not count; the peak memory is that of the long run.
# Usage: bench/render.sh [build dir]   (default build/linux)
set -euo pipefail
build=${1:-build/linux}
render=$build/cindrel-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run STEPS ARGS...: prints "seconds kilobytes" of one run.
run() {
    local steps=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/time" "$render" --seed 1 --steps "$steps" --no-progress "$@" >/dev/null
    cat "$work/time"
}

measure() {
    local what=$1 short=$2 long=$3
    shift 3
    read -r t1 _ < <(run "$short" "$@")
    read -r t2 kb < <(run "$long" "$@")
    awk -v what="$what" -v s="$short" -v l="$long" -v t1="$t1" -v t2="$t2" -v kb="$kb" 'BEGIN {
        rate = (t2 > t1) ? (l - s) / (t2 - t1) : 0
        printf "%-34s %10.0f steps/s   peak %6.0f MB\n", what, rate, kb / 1024 }'
}

measure "no output (last frame as PNG)" 100000 2100000 -o "$work/last.png"
measure "every frame, lossless WebP" 100 1100 -o "$work/run.webp"
measure "every frame, WebP quality 80" 100 1100 --quality 80 -o "$work/run.webp"
measure "every 10th frame, lossless WebP" 1000 11000 --every 10 -o "$work/run.webp"
measure "every frame as a PNG file" 10 60 -o "$work/frames/"
