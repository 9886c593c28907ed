# Sourced by the window check scripts: a virtual display and a PulseAudio null sink of
# the script's own, as measuring.md sets them up, torn down when the script exits.
#   window_rig DISPLAY   sets work (a scratch folder), HOME, XDG_RUNTIME_DIR,
#                        PULSE_SERVER and DISPLAY; starts Xvfb on DISPLAY unless one
#                        answers there, the sink "test", and a stream that keeps it running.
# Processes the script starts itself go into pids too, so that they end with it.
pids=()
window_rig_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
window_rig() {
  work=$(mktemp -d)
  export HOME="$work/home" XDG_RUNTIME_DIR="$work" PULSE_SERVER="unix:$work/sock" DISPLAY="$1"
  mkdir -p "$HOME"
  trap window_rig_cleanup EXIT
  if ! xdpyinfo >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
    sleep 1
  fi
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    -L "module-null-sink sink_name=test rate=48000 format=s16le channels=2" \
    -L "module-native-protocol-unix socket=$work/sock auth-anonymous=1" >/dev/null 2>&1 & pids+=($!)
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pacat --raw --format=s16le --rate=48000 --channels=2 -d test /dev/zero >/dev/null 2>&1 & pids+=($!)
}
