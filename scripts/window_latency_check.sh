#!/usr/bin/env bash
# How far the window's sound runs behind its picture, and how it recovers: steady on a
# PulseAudio null sink (the window's queue plus the server's latency), after the whole
# process is stopped for a second (SIGSTOP), with the sink suspended for 1.8 s (a sink
# that starts late), and on SDL's disk driver with its delay set to run the device 6.7 %
# fast and 6 % slow. Prints the window's --stats sound lines for each. Figures only.
# Usage: scripts/window_latency_check.sh [PROGRAM] [DISPLAY]
# Needs Xvfb, pulseaudio, pulseaudio-utils.
set -euo pipefail
program=${1:-build/bin/snowfall} display=${2:-:91}
source "$(dirname "$0")/window_rig.sh"
window_rig "$display"

report() { grep -E 'sound queue|audio underruns' "$1" | sed 's/^/  /'; }

echo "steady, null sink: the server's latency for the window's stream, sampled each second"
SDL_AUDIODRIVER=pulseaudio "$program" --until=12 --exit --stats >/dev/null 2>"$work/steady" &
pid=$!
sleep 4
for _ in 1 2 3; do
  # the window's stream (SDL names it after the program), not the keep-alive
  pactl list sink-inputs | awk '/Sink Input #/ { b = ""; s = "" } /Buffer Latency/ { b = $3 } /Sink Latency/ { s = $3 }
    /application.name/ && !/pacat/ { printf "  server side: buffer %.1f ms + sink %.1f ms\n", b / 1000, s / 1000 }'
  sleep 1
done
wait "$pid" || true
report "$work/steady"

echo "stopped for 1 s at 5 s (SIGSTOP, SIGCONT)"
SDL_AUDIODRIVER=pulseaudio "$program" --until=12 --exit --stats >/dev/null 2>"$work/stall" &
pid=$!
sleep 5; kill -STOP "$pid"; sleep 1; kill -CONT "$pid"
wait "$pid" || true
report "$work/stall"

echo "the sink suspended for 1.8 s at 5 s"
SDL_AUDIODRIVER=pulseaudio "$program" --until=12 --exit --stats >/dev/null 2>"$work/late" &
pid=$!
sleep 5; pactl suspend-sink test 1; sleep 1.8; pactl suspend-sink test 0
wait "$pid" || true
report "$work/late"

echo "the sink suspended when the window starts, for 1.8 s"
pactl suspend-sink test 1
SDL_AUDIODRIVER=pulseaudio "$program" --until=8 --exit --stats >/dev/null 2>"$work/start" &
pid=$!
sleep 1.8; pactl suspend-sink test 0
wait "$pid" || true
report "$work/start"

for delay in 15 17; do
  echo "SDL's disk driver, SDL_DISKAUDIODELAY=$delay (its buffer is 16 ms)"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=$delay \
    "$program" --until=20 --exit --stats >/dev/null 2>"$work/disk$delay" || true
  report "$work/disk$delay"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
