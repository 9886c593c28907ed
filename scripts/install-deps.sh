#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with; quick when all are there.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libpulse-dev libadplug-dev libfluidsynth-dev libglib2.0-dev libsoxr-dev libasound2-dev libpng-dev
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev
  console-setup-linux zlib1g-dev freedoom timgm6mb-soundfont
  sox xvfb xauth xdotool
  dpkg-dev man-db desktop-file-utils lintian appstream
  emscripten chromium python3  # the web page: its build, its browser test, serve-web.sh
)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# the page's npm packages (the General MIDI synthesizer, the browser test's driver), as
# the lockfile has them
web=$(dirname "$0")/../web
if [ ! "$web/node_modules/.package-lock.json" -nt "$web/package-lock.json" ]; then
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
fi
