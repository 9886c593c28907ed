#!/usr/bin/env bash
# How much faster than real time the headless runner writes videos: each program with a
# key script, as .mkv and as .mp4; prints emulated seconds, wall seconds, the speed
# (emulated / wall), frames and file size. A figure, never a failure: the machine may
# be busy, so compare runs made side by side.
#   ./scripts/video-speed.sh [BUILD_DIR]
set -euo pipefail
bin=${1:-build}/bin
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs=(
  "textmenu --keys=2.5:Space,4:Down,5.5:Enter,9:Esc --until=10"
  "snowfall --keys=8:Space --until=30"
  "wavetext --keys=8:Esc,9:PgDn,11:Esc"
)
printf '%-10s %-4s %9s %7s %6s %7s %8s\n' program kind emulated wall speed frames MB
for run in "${runs[@]}"; do
  read -r program args <<<"$run"
  for kind in mkv mp4; do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    "$bin/$program" --headless $args --stats --video="$out/$program.$kind" >/dev/null 2>"$out/stats" || true
    end=$(date +%s.%N)
    emulated=$(sed -n 's/^emulated seconds: //p' "$out/stats")
    frames=$(sed -n 's/^frames: //p' "$out/stats")
    size=$(stat -c %s "$out/$program.$kind")
    awk -v p="$program" -v k="$kind" -v e="$emulated" -v s="$start" -v t="$end" -v f="$frames" -v b="$size" \
      'BEGIN { w = t - s; printf "%-10s %-4s %9.2f %7.2f %5.1fx %7d %8.1f\n", p, k, e, w, e / w, f, b / 1e6 }'
  done
done
