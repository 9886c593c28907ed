#!/usr/bin/env bash
# The page in real time beside the window (scripts/web_realtime_check.mjs): a virtual
# display and a PulseAudio null sink of the script's own, for both.
# Usage: scripts/web_realtime_check.sh [DISPLAY]   (after the build and ./scripts/build-web.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/window_rig.sh
window_rig "${1:-:93}"
export SDL_AUDIODRIVER=pulseaudio
node "$root/scripts/web_realtime_check.mjs"
