#!/usr/bin/env bash
# How much of the screen the window's picture fills, as the X server has it: full
# screen, Alt+Enter and --scale=N on screens of 1366x768, 1600x900 and 1920x1080 (a
# virtual display of each size, one at a time, on DISPLAY), without a window manager
# and under openbox. The window's place and size come from xwininfo, the picture's
# part of it from the 4:3 layout of that size, cut to the screen; the window's own
# --stats "picture:" line stands beside it, and a screenshot of the screen (import)
# is left in SHOTS for looking at. Figures only: it never fails on them.
# Usage: scripts/window_fill_check.sh [PROGRAM] [DISPLAY] [SHOTS]   (DISPLAY must be free)
# Needs Xvfb, x11-utils, xdotool, imagemagick; openbox for the managed rows.
set -euo pipefail
program=${1:-build/bin/textmenu} display=${2:-:91} shots=${3:-$(mktemp -d)}
export DISPLAY=$display SDL_AUDIODRIVER=dummy
mkdir -p "$shots"
# what X has of the window of process $1: x y width height
x_window() {
  local id
  id=$(xdotool search --pid "$1" 2>/dev/null | tail -1) || return 1
  xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
# the share of the screen's height the picture shows: the 4:3 layout of a w x h window
# at x, y, cut to the screen
shown_height() {
  local x=$1 y=$2 w=$3 h=$4 sw=$5 sh=$6
  local ph=$(( h < w * 3 / 4 ? h : w * 3 / 4 ))
  local top=$(( y + (h - ph) / 2 )) bottom=$(( y + (h - ph) / 2 + ph ))
  (( top < 0 )) && top=0
  (( bottom > sh )) && bottom=$sh
  local visible=$(( bottom > top ? bottom - top : 0 ))
  echo $(( visible * 100 / sh ))
}
one() {  # one MANAGER SIZE LABEL ARGS...
  local manager=$1 size=$2 label=$3
  shift 3
  local sw=${size%x*} sh=${size#*x}
  "$program" "$@" --until=4 --exit --stats 2>"$shots/stats.txt" >/dev/null &
  local pid=$!
  sleep 1.5
  if [[ $label == alt-enter ]]; then
    xdotool key --window "$(xdotool search --pid $pid | tail -1)" alt+Return
    sleep 1
  fi
  local geometry
  geometry=$(x_window "$pid" || echo "0 0 0 0")
  import -window root "$shots/$manager-$size-$label.png" 2>/dev/null || true
  wait "$pid" || true
  local stats
  stats=$(grep -E '^picture:|larger than the screen' "$shots/stats.txt" | tr '\n' ' ' || true)
  # shellcheck disable=SC2086
  printf '%-8s %-9s %-11s X: %-20s -> %3s%% of the screen height; %s\n' "$manager" "$size" "$label" \
    "$(echo $geometry | awk '{print $3 "x" $4 "+" $1 "+" $2}')" "$(shown_height $geometry "$sw" "$sh")" "$stats"
}
for size in 1366x768 1600x900 1920x1080; do
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  for manager in none openbox; do
    wm=
    if [[ $manager == openbox ]]; then
      command -v openbox >/dev/null || continue
      openbox >/dev/null 2>&1 &
      wm=$!
      sleep 1
    fi
    one "$manager" "$size" fullscreen --fullscreen
    one "$manager" "$size" alt-enter --scale=1
    for scale in 1 2 3; do one "$manager" "$size" "scale=$scale" --scale=$scale; done
    [[ -n $wm ]] && { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; }
  done
  kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; sleep 0.5
done
echo "screenshots: $shots"
