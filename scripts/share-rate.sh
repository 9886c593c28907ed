#!/usr/bin/env bash
# The bit rate of the .mp4 for sharing, as sharing sites want it at 1440x1080 (at most
# 12 Mbit/s): wavetext's waves, the busiest scene, and snowfall's snow, from the start
# of the run for SECONDS (60 for the figures in README.md). Prints size and rate of
# each; exit status 1 when one is above 12 Mbit/s.
# Usage: scripts/share-rate.sh [BUILD_BIN] [SECONDS]
set -euo pipefail
bin=${1:-build/bin} seconds=${2:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# program, and its keys: snowfall leaves its scroller at 8 s for the snow
for run in "wavetext" "snowfall --keys=8:Space"; do
  read -r program keys <<<"$run"
  # shellcheck disable=SC2086  # the keys are one word or none
  "$bin/$program" --headless --no-config $keys --until="$seconds" --video="$work/$program.mp4" 2>/dev/null ||
    [ $? = 124 ] || { echo "$program: the run failed"; exit 1; }
  bytes=$(stat -c %s "$work/$program.mp4")
  rate=$(awk -v b="$bytes" -v s="$seconds" 'BEGIN { printf "%.2f", b * 8 / s / 1e6 }')
  echo "$program, $seconds s: $((bytes / 1000000)) MB, $rate Mbit/s"
  awk -v r="$rate" 'BEGIN { exit !(r > 12) }' && { echo "$program: above 12 Mbit/s"; failed=1; }
done
exit "$failed"
