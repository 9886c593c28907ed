#!/usr/bin/env bash
# How much faster than real time each program's whole scripted run goes headless,
# without sound capture: the best of a few runs of emulated seconds over host CPU
# seconds (from --stats), and the same with the start of the process (loading the
# libraries, setting up the machine: a run of 1 ms) taken away. A figure, never a
# failure: the machine may be busy, so compare runs made side by side.
#   ./scripts/headless-speed.sh [BUILD_DIR] [RUNS]
set -euo pipefail
bin=${1:-build}/bin
tries=${2:-5}
runs=(
  "textmenu --keys=2.5:Space,5:Down,5.5:Enter,9:Esc,12:Esc"
  "snowfall --keys=8:Space,20:+Esc,21.5:-Esc"
  "wavetext --keys=4:Esc,5:PgDn,7:Esc"
)
best_cpu() {  # the least host CPU seconds of $tries runs of "$@"
  local best=""
  for _ in $(seq "$tries"); do
    local cpu
    cpu=$("$@" --stats 2>&1 >/dev/null | sed -n 's/^host CPU seconds: //p')
    best=$(awk -v a="$cpu" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}
printf '%-10s %9s %8s %8s %8s %10s\n' program emulated cpu speed start speed-less
for run in "${runs[@]}"; do
  read -r program args <<<"$run"
  # shellcheck disable=SC2086
  emulated=$("$bin/$program" --headless $args --stats 2>&1 >/dev/null | sed -n 's/^ *emulated seconds: //p')
  # shellcheck disable=SC2086
  cpu=$(best_cpu "$bin/$program" --headless $args)
  start=$(best_cpu "$bin/$program" --headless --until=0.001)
  awk -v p="$program" -v e="$emulated" -v c="$cpu" -v s="$start" \
    'BEGIN { printf "%-10s %9.3f %8.3f %7.0fx %8.3f %9.0fx\n", p, e, c, e / c, s, (c > s ? e / (c - s) : 0) }'
done
