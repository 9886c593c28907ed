#!/usr/bin/env bash
# Checks that .mp4 files play where people will watch them: ffprobe must see H.264
# (yuv420p) and AAC, and headless Chromium must play each in a <video> element to its
# end. Prints the figures of each file; exit status 1 when one fails.
#   ./scripts/check-video.sh FILE.mp4...
# Needs ffprobe (package ffmpeg) and chromium.
set -euo pipefail
(($#)) || { echo "usage: $0 FILE.mp4..." >&2; exit 2; }
for tool in ffprobe chromium; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
browser=""
cleanup() {
  if [ -n "$browser" ]; then kill "$browser" 2>/dev/null || true; wait "$browser" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The page plays the file muted, and logs what it saw once it ended (or failed, or 60 s passed).
cat >"$work/page.html" <<'HTML'
<!doctype html><html><body><video id="v" muted playsinline></video>
<script>
const v = document.getElementById('v'), seen = [];
let reported = false;
function report() {
  if (reported) return;
  reported = true;
  const q = v.getVideoPlaybackQuality();
  console.log('VIDEO-CHECK ' + JSON.stringify({events: seen, currentTime: v.currentTime, duration: v.duration,
      width: v.videoWidth, height: v.videoHeight, decoded: q.totalVideoFrames, dropped: q.droppedVideoFrames,
      error: v.error ? v.error.code + ' ' + v.error.message : null}));
}
for (const e of ['loadedmetadata', 'canplaythrough', 'playing', 'ended', 'error'])
  v.addEventListener(e, () => { seen.push(e); if (e === 'ended' || e === 'error') report(); });
v.src = 'video.mp4';
v.play().catch(e => { seen.push('play refused: ' + e.name); report(); });
setTimeout(report, 60000);
</script></body></html>
HTML

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)  # root cannot have Chromium's sandbox

failed=0
for file in "$@"; do
  echo "== $file"
  streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name,pix_fmt,width,height,sample_aspect_ratio,r_frame_rate,sample_rate,channels \
    -of compact=nokey=0 "$file") || { echo "ffprobe cannot read it"; failed=1; continue; }
  echo "$streams"
  if ! grep -q 'codec_type=video.*codec_name=h264\|codec_name=h264.*codec_type=video' <<<"$streams" ||
     ! grep -q 'pix_fmt=yuv420p' <<<"$streams" || ! grep -q 'codec_name=aac' <<<"$streams"; then
    echo "FAIL: not h264 yuv420p + aac"
    failed=1
    continue
  fi

  ln -sf "$(realpath "$file")" "$work/video.mp4"
  profile=$(mktemp -d -p "$work")
  : >"$work/log"
  chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" "${sandbox[@]}" \
    --autoplay-policy=no-user-gesture-required --enable-logging=stderr --v=0 \
    "file://$work/page.html" >"$work/log" 2>&1 &
  browser=$!
  for _ in $(seq 1 140); do
    grep -q 'VIDEO-CHECK' "$work/log" && break
    kill -0 "$browser" 2>/dev/null || break
    sleep 0.5
  done
  kill "$browser" 2>/dev/null || true
  wait "$browser" 2>/dev/null || true
  browser=""
  result=$(grep -o 'VIDEO-CHECK {[^}]*}' "$work/log" | head -1 | cut -d' ' -f2-)
  echo "chromium: ${result:-no report}"
  if [[ "$result" != *'"ended"'* || "$result" != *'"error":null'* ]]; then
    echo "FAIL: Chromium did not play it to the end"
    failed=1
  else
    echo "OK"
  fi
done
exit "$failed"
