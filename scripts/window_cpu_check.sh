#!/usr/bin/env bash
# The window's CPU in the steady part of each scene, with music, as a user runs it: a
# virtual display, a PulseAudio null sink, utime + stime from /proc over a stretch of
# each scene, in percent of one core. Figures only: it never fails on them.
# Usage: scripts/window_cpu_check.sh [BUILD_BIN] [DISPLAY] [ROUNDS] [OTHER_BIN]
# With OTHER_BIN (another build's bin folder) each round runs both, one after the other,
# and the figures stand side by side: on a shared machine only that compares them.
# Needs Xvfb, pulseaudio, pulseaudio-utils.
set -euo pipefail
bin=${1:-build/bin} display=${2:-:91} rounds=${3:-2} other=${4:-}
source "$(dirname "$0")/window_rig.sh"
window_rig "$display"
export SDL_AUDIODRIVER=pulseaudio

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# one_run BIN PROGRAM FROM TO [OPTIONS...]: the CPU between host seconds FROM and TO
one_run() {
  local b=$1 program=$2 from=$3 to=$4
  shift 4
  "$b/$program" --exit --until=$((to + 2)) "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$from"
  local a t0 c t1
  a=$(cpu_ticks "$pid") t0=$(date +%s.%N)
  sleep $((to - from))
  c=$(cpu_ticks "$pid") t1=$(date +%s.%N)
  wait "$pid" || true
  echo "100 * ($c - $a) / $ticks / ($t1 - $t0)" | bc -l
}
# scene NAME PROGRAM FROM TO [OPTIONS...]: the mean over the rounds, of each build
scene() {
  local name=$1
  shift
  local sum=0 other_sum=0
  for _ in $(seq "$rounds"); do
    sum=$(echo "$sum + $(one_run "$bin" "$@")" | bc -l)
    [[ -n $other ]] && other_sum=$(echo "$other_sum + $(one_run "$other" "$@")" | bc -l)
  done
  if [[ -n $other ]]; then
    printf '%-26s %5.1f %% of a core, %5.1f %% with %s (means of %d)\n' "$name" \
      "$(echo "$sum / $rounds" | bc -l)" "$(echo "$other_sum / $rounds" | bc -l)" "$other" "$rounds"
  else
    printf '%-26s %5.1f %% of a core (mean of %d)\n' "$name" "$(echo "$sum / $rounds" | bc -l)" "$rounds"
  fi
}
scene "textmenu: the menu" textmenu 6 14 --keys=2.5:Space
scene "snowfall: the scroller" snowfall 4 12
scene "snowfall: the snowfall" snowfall 8 16 --keys=3:Space
scene "wavetext: the wave scene" wavetext 2 9
scene "wavetext: the viewer" wavetext 8 14 --keys=4:Esc
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
