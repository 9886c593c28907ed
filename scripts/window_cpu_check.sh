#!/usr/bin/env bash
# The window's CPU in the steady part of each scene, with music, as a user runs it: a
# virtual display, a PulseAudio null sink, utime + stime from /proc over a stretch of
# each scene, in percent of one core. Figures only: it never fails on them.
# Usage: scripts/window_cpu_check.sh [BUILD_BIN] [DISPLAY] [ROUNDS] [OTHER_BIN | dosbox]
# With OTHER_BIN (another build's bin folder) each round runs both, one after the other,
# and the figures stand side by side: on a shared machine only that compares them.
# With "dosbox" each round runs, after each scene of ours, DOSBox on the stand-in DOS
# program that does that scene's work (DOSBOX_PEERS, by default ../shared/peers/dosbox
# beside the repository; built with nasm in a scratch folder), and gives the ratio.
# WINDOW_SCENES, a regular expression, picks the scenes whose names it matches.
# Needs Xvfb, pulseaudio, pulseaudio-utils, bc; for dosbox: nasm, dosbox.
set -euo pipefail
bin=${1:-build/bin} display=${2:-:91} rounds=${3:-2} other=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
peers=${DOSBOX_PEERS:-$here/../../shared/peers/dosbox}
source "$here/window_rig.sh"
window_rig "$display"
export SDL_AUDIODRIVER=pulseaudio

if [[ $other == dosbox ]]; then
  mkdir -p "$work/dos"
  cp "$peers"/*.asm "$peers"/*.inc "$work/dos/"
  for name in menu scroll snow view; do
    (cd "$work/dos" && nasm -f bin -o "${name^^}.COM" "$name.asm")
  done
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || true; }
# cpu_between PID FROM TO: the CPU of PID between FROM and TO seconds after now;
# nothing when the process has ended before TO
cpu_between() {
  local pid=$1 from=$2 to=$3 a t0 c t1
  sleep "$from"
  a=$(cpu_ticks "$pid") t0=$(date +%s.%N)
  sleep $((to - from))
  c=$(cpu_ticks "$pid") t1=$(date +%s.%N)
  [[ -n $a && -n $c ]] || return 0
  echo "100 * ($c - $a) / $ticks / ($t1 - $t0)" | bc -l
}
# one_run BIN PROGRAM FROM TO [OPTIONS...]: the CPU between host seconds FROM and TO
one_run() {
  local b=$1 program=$2 from=$3 to=$4
  shift 4
  "$b/$program" --exit --until=$((to + 2)) "$@" >/dev/null 2>&1 &
  local pid=$!
  cpu_between "$pid" "$from" "$to"
  wait "$pid" || true
}
# dosbox_run COM: DOSBox on the stand-in, its steady part after DOSBox has started
dosbox_run() {
  local conf=$work/dos/$1.conf
  printf '[sdl]\nfullscreen=false\noutput=surface\n[render]\nframeskip=0\n[cpu]\ncore=auto\ncycles=auto\n[autoexec]\nmount c %s\nc:\n%s\nexit\n' \
    "$work/dos" "$1" >"$conf"
  # DOSBox's SDL 1.2 names PulseAudio "pulse"
  SDL_AUDIODRIVER=pulse dosbox -conf "$conf" >/dev/null 2>&1 &
  local pid=$!
  cpu_between "$pid" 3 11
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# scene NAME COM PROGRAM FROM TO [OPTIONS...]: the mean over the rounds, of each; a
# run that ended early counts in no mean and is named
scene() {
  local name=$1 com=$2
  shift 2
  [[ $name =~ ${WINDOW_SCENES:-.} ]] || return 0
  local sum=0 n=0 other_sum=0 other_n=0 runs="" other_runs=""
  # add_run FIGURE SUM COUNT LIST: the figure, or "ended" in the list
  add_run() {
    local -n total=$2 count=$3 list=$4
    if [[ -z $1 ]]; then list+=" ended"; return; fi
    total=$(echo "$total + $1" | bc -l)
    count=$((count + 1))
    list+=$(printf ' %.1f' "$1")
  }
  for _ in $(seq "$rounds"); do
    local mine theirs=""
    mine=$(one_run "$bin" "$@")
    add_run "$mine" sum n runs
    if [[ $other == dosbox && $com != - ]]; then
      theirs=$(dosbox_run "$com")
      add_run "$theirs" other_sum other_n other_runs
    elif [[ -n $other && $other != dosbox ]]; then
      theirs=$(one_run "$other" "$@")
      add_run "$theirs" other_sum other_n other_runs
    fi
  done
  if ((n == 0)); then
    printf '%-26s no run lasted (%s)\n' "$name" "${runs# }"
    return 0
  fi
  local mean other_mean
  mean=$(echo "$sum / $n" | bc -l)
  if ((other_n > 0)); then
    other_mean=$(echo "$other_sum / $other_n" | bc -l)
    printf '%-26s %5.1f %% of a core (%s), %s %5.1f %% (%s): %.2fx\n' "$name" "$mean" "${runs# }" \
      "$([[ $other == dosbox ]] && echo "DOSBox $com" || echo "$other")" "$other_mean" "${other_runs# }" \
      "$(echo "$mean / $other_mean" | bc -l)"
  else
    printf '%-26s %5.1f %% of a core (%s)%s\n' "$name" "$mean" "${runs# }" "${other_runs:+, the other: ${other_runs# }}"
  fi
}
scene "textmenu: the menu" MENU.COM textmenu 6 14 --keys=2.5:Space
scene "snowfall: the scroller" SCROLL.COM snowfall 4 12
scene "snowfall: the snowfall" SNOW.COM snowfall 8 16 --keys=3:Space
scene "wavetext: the wave scene" - wavetext 2 9
scene "wavetext: the viewer" VIEW.COM wavetext 8 14 --keys=4:Esc
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
