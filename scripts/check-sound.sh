#!/usr/bin/env bash
# Every sound figure in one run: notes that never sound on the OPL2, the FM output's
# pitch, purity, DC and stops, the bank against General MIDI for the songs' programs
# and keys, the cost of rendering a whole song beside the bare FM core making the same
# samples, and the songs' loudness on both devices.
#   scripts/check-sound.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
bin="$build/bin"
songs=(assets/textmenu/menusong.mid assets/snowfall/scrollersong.mid assets/snowfall/snowfallsong.mid)

echo "== notes never heard on the OPL2"
"$bin/check_opl_notes" "${songs[@]}"
echo "== the FM output"
"$bin/check_opl_output" "${songs[@]}"
echo "== the bank against General MIDI, for what the songs play"
"$bin/check_bank_pitch" "${songs[@]}"
echo "== a whole song rendered, beside the bare FM core (CPU ms, the least of 3 runs)"
for run in 1 2 3; do
  "$bin/bench_midi" --benchmark_filter='WholeSong/1|BareCore' 2>/dev/null | awk '/^BM_/{print $1, $4}'
done | awk '{if (!($1 in m) || $2 < m[$1]) m[$1] = $2}
  END {for (k in m) print k, m[k]; w = m["BM_WholeSong/1/iterations:1"]; c = m["BM_BareCoreSameSamples/iterations:1"];
       if (c) printf "whole song / bare core: %.2f\n", w / c}'
echo "== loudness"
"$(dirname "$0")/check-loudness.sh" "$build"
