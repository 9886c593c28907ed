#!/usr/bin/env bash
# A WAV capture past 4 GiB, for real: TINY waits headless for 6 h 18 min of emulated time
# (about 8 minutes here), then the file's RF64 sizes are checked against its length and
# read back by ffprobe and sox. Needs 4.4 GB in the folder given (default /tmp).
#   ./scripts/check-long-wav.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(mktemp -d "${1:-/tmp}/long-wav.XXXXXX")
trap 'rm -rf "$dir"' EXIT
seconds=22680  # 4354560000 bytes of sound: past 2^32
start=$(date +%s)
status=0
./build/bin/tiny --headless --until=$seconds --wav="$dir/long.wav" >/dev/null || status=$?
echo "run: exit status $status (124 expected), $(($(date +%s) - start)) s"
python3 - "$dir/long.wav" $seconds <<'PY'
import os, struct, sys
path, seconds = sys.argv[1], int(sys.argv[2])
with open(path, 'rb') as f:
    h = f.read(80)
size = os.path.getsize(path)
riff, data, frames = struct.unpack('<QQQ', h[20:44])
print(f'file {size} bytes, {h[:4].decode()} {h[12:16].decode()}: RIFF size {riff}, data {data}, frames {frames}')
assert h[:4] == b'RF64' and h[12:16] == b'ds64', 'not RF64'
assert riff == size - 8 and data == size - 80 and frames == data // 4 == seconds * 48000, 'sizes do not match'
PY
ffprobe -v error -show_entries format=duration -of csv=p=0 "$dir/long.wav" | sed 's/^/ffprobe duration: /'
soxi -D "$dir/long.wav" | sed 's/^/sox duration: /'
