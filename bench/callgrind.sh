#!/usr/bin/env bash
# Instructions per animation step over the memory backend, at two screen sizes.
# Usage: bench/callgrind.sh [build dir]   (default build/linux-test)
set -euo pipefail
build=${1:-build/linux-test}
tool=$build/bench/cindrel_steps
instructions() {
  local out; out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$tool" "$1" "$2" "$3" >/dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
  rm -f "$out"
}
for size in "640 480" "3840 2160"; do
  read -r width height <<<"$size"
  low=$(instructions "$width" "$height" 2000)
  high=$(instructions "$width" "$height" 12000)
  echo "$width x $height: $(( (high - low) / 10000 )) instructions per step"
done
