#!/usr/bin/env bash
# cindrel-render's steps per second at 1920 x 1080 (its built-in test pattern),
# without output (only the last frame is written) and with every frame written
# (lossless and lossy WebP, PNG files). Each rate is taken between a short and
# a long run, so the start (the pattern, the first frame's full encode) does
# not count; the peak memory is that of the long run.
# Given several build dirs, it measures them side by side in one run: each
# figure is taken three times, the builds taking turns, and the median rate is
# shown, so that the machine's load falls on all alike; with two, the last
# column is the second's rate over the first's.
# Usage: bench/render.sh [build dir...]   (default build/linux)
set -euo pipefail
builds=("$@")
[[ ${#builds[@]} -gt 0 ]] || builds=(build/linux)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run RENDER STEPS ARGS...: prints "seconds kilobytes" of one run.
run() {
    local render=$1 steps=$2
    shift 2
    /usr/bin/time -f "%e %M" -o "$work/time" "$render" --seed 1 --steps "$steps" --no-progress "$@" >/dev/null
    cat "$work/time"
}

header="$(printf "%-34s" "")"
for b in "${builds[@]}"; do header+=$(printf " %22s" "$b"); done
[[ ${#builds[@]} -eq 2 ]] && header+="   ratio"
echo "$header"
echo "$(printf "%-34s" "")$(for _ in "${builds[@]}"; do printf " %22s" "steps/s, peak MB"; done)"

# rate RENDER SHORT LONG ARGS...: prints "steps-per-second kilobytes".
rate() {
    local render=$1 short=$2 long=$3
    shift 3
    read -r t1 _ < <(run "$render" "$short" "$@")
    read -r t2 kb < <(run "$render" "$long" "$@")
    awk -v s="$short" -v l="$long" -v t1="$t1" -v t2="$t2" -v kb="$kb" \
        'BEGIN { printf "%.0f %.0f\n", (t2 > t1) ? (l - s) / (t2 - t1) : 0, kb / 1024 }'
}

measure() {
    local what=$1 short=$2 long=$3
    shift 3
    local line medians=() b
    declare -A rates=() peaks=()
    for _ in 1 2 3; do
        for b in "${!builds[@]}"; do
            read -r r mb < <(rate "${builds[b]}/cindrel-render" "$short" "$long" "$@")
            rates[$b]+="$r "
            peaks[$b]=$mb
        done
    done
    line=$(printf "%-34s" "$what")
    for b in "${!builds[@]}"; do
        median=$(tr ' ' '\n' <<<"${rates[$b]}" | grep . | sort -n | sed -n 2p)
        medians+=("$median")
        line+=$(printf " %14s, %5s MB" "$median" "${peaks[$b]}")
    done
    [[ ${#builds[@]} -eq 2 ]] &&
        line+=$(awk -v a="${medians[0]}" -v b="${medians[1]}" 'BEGIN { printf "   %5.2f", (a > 0) ? b / a : 0 }')
    echo "$line"
}

measure "no output (last frame as PNG)" 100000 4100000 -o "$work/last.png"
measure "every frame, lossless WebP" 1000 11000 -o "$work/run.webp"
measure "every frame, WebP quality 80" 1000 6000 --quality 80 -o "$work/run.webp"
measure "every 10th frame, lossless WebP" 5000 55000 --every 10 -o "$work/run.webp"
measure "every frame as a PNG file" 10 60 -o "$work/frames/"
