#!/usr/bin/env bash
# How much of the screen the window's picture fills: full screen and --scale=N on
# screens of 1366x768, 1600x900 and 1920x1080 (a virtual display of each size, one at a
# time, on DISPLAY), from the window's --stats "picture:" line and from the window's
# size as the X server has it. Figures only: it never fails on them.
# Usage: scripts/window_fill_check.sh [PROGRAM] [DISPLAY]   (DISPLAY must be free)
# Needs Xvfb, x11-utils.
set -euo pipefail
program=${1:-build/bin/textmenu} display=${2:-:91}
export DISPLAY=$display SDL_AUDIODRIVER=dummy
for size in 1366x768 1600x900 1920x1080; do
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  h=${size#*x}
  for args in "--fullscreen" "--scale=1" "--scale=2" "--scale=3"; do
    line=$("$program" $args --until=1.5 --exit --stats 2>&1 >/dev/null | grep -E '^picture:|larger than the screen' | tr '\n' ' ' || true)
    ph=$(echo "$line" | sed -n 's/.*picture: [0-9]*x\([0-9]*\) .*/\1/p')
    printf '%-9s %-12s %s-> %s%% of the screen height\n' "$size" "$args" "$line" "$(( ${ph:-0} * 100 / h ))"
  done
  kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; sleep 0.5
done
