#!/usr/bin/env bash
# The window's sound on a busy host: RUNS recorded runs of PROGRAM (window_sound_check.sh,
# on a PulseAudio null sink) while nproc/2 busy loops run, one summary line each: the
# holes found in what reached the sink, the server's buffer, and the latency (the
# window's queue at frame ends plus the server's buffer and sink). Figures only.
# Usage: scripts/window_load_check.sh [PROGRAM] [SECONDS] [RUNS] [DISPLAY]
# Needs what window_sound_check.sh needs.
set -euo pipefail
program=${1:-build/bin/snowfall} seconds=${2:-19} runs=${3:-10} display=${4:-:91}
here=$(dirname "$0")
busy=()
stop_busy() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_busy EXIT
for _ in $(seq $(( $(nproc) / 2 ))); do
  sh -c 'while :; do :; done' & busy+=($!)
done
echo "busy loops: ${#busy[@]}"
for run in $(seq "$runs"); do
  out=$("$here/window_sound_check.sh" "$program" "$seconds" "$display")
  holes=$(echo "$out" | sed -n 's/.*inserted silences: \([0-9]*\).*/\1/p')
  lost=$(echo "$out" | sed -n 's/.*not found: \([0-9]*\),.*/\1/p')
  queue=$(echo "$out" | sed -n 's/^sound queue at frame ends: mean \([0-9.]*\) ms, max \([0-9.]*\) ms.*gaps \([0-9]*\) (\([0-9]*\) frames).*/queue mean \1 ms, max \2 ms, queue gaps \3 (\4 frames)/p')
  server=$(echo "$out" | sed -n 's/^server buffer: \(.*\)/\1/p')
  latency=$(echo "$out" | sed -n 's/^server latency (buffer + sink), each second: \(.*\)/\1/p')
  at=$(echo "$out" | sed -n 's/^  offset changes at (s, frames): \(.*\)/\1/p')
  echo "run $run: holes at the sink $holes (at s:frames $at), blocks not found $lost; $queue; server buffer $server; server latency $latency"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
