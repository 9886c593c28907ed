#!/usr/bin/env bash
# check-package.sh [BUILD_DIR] [DISPLAY_NUMBER]: the package on this machine, as a person
# meets it. Builds the .deb, checks it with lintian (pedantic: no error and no warning
# may stay; exit status 1 if one does), installs it with apt-get, runs each program
# headless from a user's PATH (games are in /usr/games), shows `man textmenu`, validates
# the desktop and AppStream entries, measures the window a config file asks for (under
# Xvfb, with openbox if it is there to honour full screen), removes the package and
# looks for anything it left. Prints what it finds. Root only; it changes the machine's
# packages, so run it by hand, not beside other installs.
set -euo pipefail
build=$(realpath "${1:-build}")
display=:${2:-97}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/dosintros_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
lintian_status=0
lintian --fail-on error,warning -I --pedantic "$deb" 2>/dev/null >"$work/lintian" || lintian_status=$?
echo "lintian -I --pedantic: $(grep -c '^E:' "$work/lintian" || true) errors, $(grep -c '^W:' "$work/lintian" || true) warnings, $(grep -c '^[IP]:' "$work/lintian" || true) notes"
grep '^[EW]:' "$work/lintian" || true
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dpkg -L dosintros | sort >"$work/files"
echo "installed: $(grep -c . "$work/files") paths"
# the PATH a user's login shell has on Debian
PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games

for p in textmenu snowfall wavetext; do
  status=0
  (cd "$work" && "$p" --headless --until=3 --screenshot=exit:"$p.png" >/dev/null) || status=$?
  echo "$(command -v $p) --headless --until=3: exit status $status, $(stat -c %s "$work/$p.png") byte screenshot"
done
MANWIDTH=80 man textmenu 2>/dev/null | head -4
for f in /usr/share/applications/{textmenu,snowfall,wavetext}.desktop; do
  desktop-file-validate "$f" && echo "desktop-file-validate $f: no complaints"
done
for f in /usr/share/metainfo/*.{textmenu,snowfall,wavetext}.metainfo.xml; do
  appstreamcli validate --pedantic --no-net "$f" >/dev/null && echo "appstreamcli validate $f: valid"
done

if command -v Xvfb >/dev/null && command -v xwininfo >/dev/null && command -v xdotool >/dev/null; then
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  if command -v openbox >/dev/null; then
    DISPLAY=$display openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
  fi
  mkdir -p "$work/config/dosintros"
  window() {  # config text, options: the size of the window textmenu opens
    printf '%s\n' "$1" >"$work/config/dosintros/dosintros.conf"
    XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy DISPLAY=$display textmenu --until=4 "${@:2}" >/dev/null 2>&1 &
    local pid=$!
    sleep 2.5
    local id
    id=$(DISPLAY=$display xdotool search --pid $pid | tail -1)
    echo "config '${1//$'\n'/; }' ${*:2}: $(DISPLAY=$display xwininfo -id "$id" | awk '/Width/ {w=$2} /Height/ {h=$2} END {print w "x" h}')"
    wait $pid || true
  }
  window "scale = 1"
  window "scale = 2"
  window $'scale = 2\nfullscreen = yes'
  window $'scale = 2\nfullscreen = yes' --fullscreen=no --scale=1
fi

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq dosintros >/dev/null
left=0
while read -r f; do
  if [ -e "$f" ] && [ ! -d "$f" ]; then echo "left: $f"; left=$((left + 1)); fi
done <"$work/files"
known=$(dpkg-query -W -f='${db:Status-Abbrev}' dosintros 2>/dev/null || true)
[ -z "$known" ] || [ "$known" = "un " ] || echo "still known to dpkg: '$known'"
echo "removed: $left files left behind; textmenu on PATH: $(command -v textmenu || echo none)"
[ $lintian_status -eq 0 ] || { echo "lintian found errors or warnings"; exit 1; }
