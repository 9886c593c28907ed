#!/usr/bin/env bash
# Checks that what the window's machine makes reaches the device sample for sample,
# through a PulseAudio null sink: the run writes what the machine made (--wav), parec records
# what reached the sink, and each non-silent 10 ms block of the first is looked up in
# the second. Prints the offsets found, the blocks missing, the gaps, and the window's
# own --stats lines (sound queue, frame intervals). Figures only: it never fails on them.
# Usage: scripts/window_sound_check.sh PROGRAM SECONDS [DISPLAY] [PROGRAM OPTIONS...]
#   e.g. scripts/window_sound_check.sh build/bin/snowfall 19 :91
# Needs Xvfb, pulseaudio, pulseaudio-utils, python3-numpy.
set -euo pipefail
program=$1 seconds=$2 display=${3:-:91}
shift $(( $# >= 3 ? 3 : $# ))
source "$(dirname "$0")/window_rig.sh"
window_rig "$display"
parec -d test.monitor --raw --format=s16le --rate=48000 --channels=2 >"$work/heard.raw" & rec=$!
pids+=($rec)
sleep 0.5
SDL_AUDIODRIVER=pulseaudio "$program" --until="$seconds" --exit --stats --wav="$work/made.wav" "$@" \
  >/dev/null 2>"$work/stats" &
run=$!
# the server's side of the latency for the window's stream (not the keep-alive), each second
while kill -0 "$run" 2>/dev/null; do
  pactl list sink-inputs 2>/dev/null | awk '/Sink Input #/ { b = ""; s = "" } /Buffer Latency/ { b = $3 }
    /Sink Latency/ { s = $3 } /application.name/ && !/pacat/ && b != "" { print (b + s) / 1000 }' >>"$work/server_ms"
  sleep 1
done
wait "$run" || true
sleep 0.5
kill "$rec"; wait "$rec" 2>/dev/null || true
grep -E 'sound queue|server buffer|intervals|frames shown|host CPU' "$work/stats" || true
sort -n "$work/server_ms" 2>/dev/null | awk '{ v[NR] = $1 } END { if (NR) printf "server latency (buffer + sink), each second: median %.1f ms, max %.1f ms\n", v[int((NR + 1) / 2)], v[NR] }'
/usr/bin/python3 - "$work/made.wav" "$work/heard.raw" <<'PY'
import sys, numpy as np
made = np.frombuffer(open(sys.argv[1], 'rb').read()[80:], dtype='<i2').reshape(-1, 2)
heard = np.frombuffer(open(sys.argv[2], 'rb').read(), dtype='<i2').reshape(-1, 2)
block = 480  # 10 ms
hb = heard.tobytes()
offsets, missing, silent = {}, [], 0
changes = []
last_found = None
expect = None
for i in range(len(made) // block):
    b = made[i * block:(i + 1) * block]
    if np.abs(b.astype(np.int32)).max() < 4:
        silent += 1
        continue
    at = None
    if expect is not None:
        j = i * block + expect
        if 0 <= j and j + block <= len(heard) and np.array_equal(heard[j:j + block], b):
            at = expect
    if at is None:
        k = hb.find(b.tobytes())
        while k >= 0 and k % 4:
            k = hb.find(b.tobytes(), k + 1)
        if k >= 0:
            at = k // 4 - i * block
    if at is None:
        missing.append(i)
        continue
    if expect is not None and at != expect:
        changes.append((i, at - expect))
    offsets[at] = offsets.get(at, 0) + 1
    expect = at
    last_found = i
found = sum(offsets.values())
missing_n = len(missing)
print(f"made: {len(made) / 48000:.2f} s, heard: {len(heard) / 48000:.2f} s")
print(f"non-silent 10 ms blocks: {found + missing_n}, found: {found}, not found: {missing_n}, silent: {silent}")
if missing:
    print("  not found at (s):", " ".join(f"{i / 100:.2f}" for i in missing[:20]))
print("  offset changes at (s, frames):", " ".join(f"{i / 100:.2f}:{d:+d}" for i, d in changes[:20]) or "none")
last_sound = max([i for i in range(len(made) // block) if np.abs(made[i * block:(i + 1) * block].astype(np.int32)).max() >= 4], default=None)
print(f"  last non-silent block at {last_sound / 100 if last_sound is not None else 0:.2f} s: "
      f"{'heard' if last_found == last_sound else 'not heard'} (the queue played out at exit)")
print("offsets (frames: blocks):", ", ".join(f"{o}: {n}" for o, n in sorted(offsets.items())))
print(f"constant offset: {'yes' if len(offsets) == 1 and missing_n == 0 else 'no'}; "
      f"inserted silences: {max(0, len(offsets) - 1)}")
PY
