#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP end a run of TINY, headless and in a window, with the
# status a shell expects (128 + the signal), and so does a lost connection to the X
# server (status 1), with every capture finished: the WAV's header counts the sound in
# the file, the exit screenshots and the frames are there, and the video file is
# complete (an .mp4 is readable only once its index is written at the end). While the
# run goes on, no file is under its name half written.
# Usage: stop_signals_test.sh TINY
set -uo pipefail
tiny=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The WAV's sizes say what is in the file.
check_wav() {
  python3 - "$1" <<'PY' || return 1
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[:4] == b'RIFF' and b[72:76] == b'data', 'not a RIFF WAV'
riff, = struct.unpack('<I', b[4:8]); data, = struct.unpack('<I', b[76:80])
assert riff == len(b) - 8, f'RIFF size {riff}, file {len(b)}'
assert data == len(b) - 80 and data > 0 and data % 4 == 0, f'data size {data}, file {len(b)}'
PY
}

# run NAME SIGNAL STATUS [OPTION...]: starts TINY (waiting for keys, it runs until
# stopped), sends SIGNAL once the run is going (X: kills the window's connection to the
# X server), and checks what is left.
run() {
  local name=$1 signal=$2 want=$3
  shift 3
  local d=$work/$name
  mkdir -p "$d"
  # the signals as a terminal's program has them, however this script was started (a
  # background job's SIGINT, a nohup's SIGHUP are ignored and would stay so)
  env --default-signal=INT,TERM,HUP "$tiny" "$@" --wav="$d/sound.wav" --screenshot=exit:"$d/end.txt" --screenshot=exit:"$d/end.png" \
    --frames="$d/frames" --video="$d/run.mp4" >"$d/out" 2>"$d/err" &
  local pid=$!
  # wait until the run has written a few frames, however slow this machine is today: a
  # signal sent before that would find no captures to finish
  until [ -e "$d/frames/000005.png" ]; do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "$name: ended by itself ($?) before frame 5"; return; }
    sleep 0.1
  done
  for f in sound.wav end.txt end.png run.mp4; do
    [ ! -e "$d/$f" ] || fail "$name: $f is under its name before it is finished"
  done
  if [ "$signal" = X ]; then
    xdotool search --name '^tiny$' windowkill
  else
    kill -s "$signal" "$pid"
  fi
  wait "$pid"
  local status=$?
  [ "$status" = "$want" ] || fail "$name: status $status, expected $want ($(cat "$d/err"))"
  check_wav "$d/sound.wav" || fail "$name: the WAV header does not match the file"
  grep -q 'C:\\>TINY' "$d/end.txt" || fail "$name: no exit screenshot (.txt)"
  [ -s "$d/end.png" ] || fail "$name: no exit screenshot (.png)"
  [ -s "$d/frames/000001.png" ] || fail "$name: no frames"
  if command -v ffprobe >/dev/null; then
    local frames
    frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 \
      "$d/run.mp4" 2>/dev/null)
    [ "${frames:-0}" -gt 0 ] 2>/dev/null || fail "$name: the video file is not complete"
  fi
  grep -q 'TINY STARTS' "$d/out" || fail "$name: the program's output is lost"
  [ "$signal" != X ] || grep -qx "tiny: lost the connection to the X server at $DISPLAY" "$d/err" ||
    fail "$name: $(cat "$d/err")"
  echo "$name: status $status"
}

run headless-int INT 130 --headless
run headless-term TERM 143 --headless
run headless-hup HUP 129 --headless

if command -v Xvfb >/dev/null; then
  # a display of our own: from a number of this process's own (beside the 100-899 the
  # other window tests start from), the next one while the server says it is taken; the
  # server writes the number once it takes connections
  display=$((1000 + $$ % 1000))
  while :; do
    # shellcheck disable=SC2086  # TEST_XVFB_OPTIONS: what the sanitizer build's run adds (scripts/test.sh)
    Xvfb ":$display" -nolisten tcp -screen 0 1024x768x24 ${TEST_XVFB_OPTIONS:-} -displayfd 3 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    until [ -s "$work/display" ] || ! kill -0 $xvfb 2>/dev/null; do sleep 0.1; done
    [ -s "$work/display" ] && break
    display=$((display + 1))
  done
  trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
  export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
  run window-int INT 130
  run window-term TERM 143
  run window-hup HUP 129
  if command -v xdotool >/dev/null; then
    run window-lost-display X 1
  else
    echo "no xdotool: the lost display's case not run"
  fi
else
  echo "no Xvfb: the window's cases not run"
fi

[ "$failures" = 0 ]
