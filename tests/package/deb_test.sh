#!/usr/bin/env bash
# deb_test.sh BUILD_DIR: builds the .deb, checks what it holds and needs, installs it
# into a scratch root of its own (its own dpkg database, so that it neither waits for
# nor disturbs this machine's), runs each program from PATH (headless, with a video, in a
# window on SDL's dummy display, with General MIDI), shows the manual pages, validates
# the desktop and AppStream entries, runs lintian, and removes the package without
# leftovers.
# It builds the package twice to see that the same sources give the same bytes.
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/deb_test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

export SOURCE_DATE_EPOCH=1700000000
for n in 1 2; do
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/cpack$n" >"$scratch/cpack$n.log" 2>&1 ||
    { cat "$scratch/cpack$n.log"; fail "cpack"; }
done
debs=("$scratch"/cpack1/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, got ${debs[*]}"
deb=${debs[0]}
cmp -s "$deb" "$scratch/cpack2/$(basename "$deb")" || fail "two builds of the package differ"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, the same twice"

# what it holds: the programs (games, in /usr/games), the modules they load (the window,
# the synthesizer, the video encoding), their pages, desktop entries, AppStream entries
# and icons, the copyright and the changelog, nothing else
expected=$({ for m in window synth video; do echo "./usr/lib/dosintros/$m.so"; done
for p in textmenu snowfall wavetext; do
  echo "./usr/games/$p"
  echo "./usr/share/man/man1/$p.1.gz"
  echo "./usr/share/applications/$p.desktop"
  echo "./usr/share/metainfo/example.c_seed_3daf0236.$p.metainfo.xml"
  for s in 48 128 256; do echo "./usr/share/icons/hicolor/${s}x${s}/apps/$p.png"; done
done
echo ./usr/share/doc/dosintros/copyright
echo ./usr/share/doc/dosintros/changelog.gz; } | sort)
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$files" = "$expected" ] || { diff <(echo "$expected") <(echo "$files") || true; fail "the package's files"; }
[ "$(dpkg-deb -f "$deb" Package)" = dosintros ] || fail "package name"
# no maintainer scripts: the modules are no library for ldconfig, and nothing keeps the
# package known to dpkg after a remove
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'post|pre' && fail "maintainer scripts in the package"
# lintian, pedantic: no error and no warning (only notes)
command -v lintian >/dev/null || fail "no lintian (./scripts/install-deps.sh)"
lintian --fail-on error,warning -I --pedantic "$deb" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log"; fail "lintian"; }
echo "lintian -I --pedantic: $(grep -c '^[EW]:' "$scratch/lintian.log" || true) errors or warnings, $(grep -c '^[IP]:' "$scratch/lintian.log" || true) notes"

# what it needs: the libraries found (SDL2, FluidSynth, libsoxr, FFmpeg, ...), the
# SoundFont named; each satisfied on this machine. AdPlug is the tests' reference only:
# the FM synthesis and the RAD player are our own
depends=$(dpkg-deb -f "$deb" Depends)
for need in libsdl2 libpulse0 libfluidsynth timgm6mb-soundfont libsoxr libavcodec libavformat libswscale libpng libasound2; do
  [[ $depends == *"$need"* ]] || fail "Depends lacks $need: $depends"
done
[[ $depends != *libadplug* ]] || fail "Depends names AdPlug, which only the tests use: $depends"
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
  ok=
  IFS='|' read -ra alternatives <<<"$group"
  for alt in "${alternatives[@]}"; do
    read -r name relation version <<<"$(echo "$alt" | tr -d '()')"
    have=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null | sed -n 's/^install ok installed //p')
    [ -n "$have" ] || continue
    if [ -z "${relation:-}" ] || dpkg --compare-versions "$have" "$relation" "$version"; then ok=1; fi
  done
  [ -n "$ok" ] || fail "not installed here: $group"
done
# the SoundFont the programs read by default (their manual page names it) comes with a
# package the .deb names
dpkg-deb -x "$deb" "$scratch/unpacked"
soundfont=$(zcat "$scratch/unpacked/usr/share/man/man1/textmenu.1.gz" | grep -oE '/usr/share/sounds/sf[23]/[A-Za-z0-9_.-]+\.sf[23]' | sort -u)
[ -n "$soundfont" ] && [ "$(echo "$soundfont" | wc -l)" -eq 1 ] || fail "not one default SoundFont in textmenu.1: $soundfont"
owner=$(dpkg -S "$(realpath "$soundfont")" | cut -d: -f1)
[[ ", $depends," == *", $owner,"* || ", $depends," == *", $owner "* ]] || fail "$soundfont comes with $owner, which Depends lacks"
echo "depends: $depends"
# the pages' FILES name the modules where the package puts them
for p in textmenu snowfall wavetext; do
  modules=$(zcat "$scratch/unpacked/usr/share/man/man1/$p.1.gz" | sed -n 's/^\.I \(.*\.so\)$/\1/p')
  [ "$(echo "$modules" | wc -w)" -eq 3 ] || fail "$p.1 names not three modules: $modules"
  for m in $modules; do [ -f "$scratch/unpacked$m" ] || fail "$p.1 names $m, which the package lacks"; done
done
# the AppStream entries, with the desktop entries they launch
command -v appstreamcli >/dev/null || fail "no appstreamcli (./scripts/install-deps.sh)"
appstreamcli validate-tree --pedantic --no-net "$scratch/unpacked" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log"; fail "appstreamcli validate-tree"; }

# install into the scratch root
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-not-root --force-script-chrootless "$@"; }
dpkg_root --force-depends -i "$deb" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "dpkg -i"; }
[ "$(dpkg-query --root="$root" -W -f='${Status}' dosintros)" = "install ok installed" ] || fail "not installed"

export PATH="$root/usr/games:$PATH" XDG_CONFIG_HOME="$scratch/config"
for p in textmenu snowfall wavetext; do
  [ "$(command -v $p)" = "$root/usr/games/$p" ] || fail "$p is not the installed one on PATH"
  status=0
  (cd "$scratch" && $p --headless --until=3 --screenshot=exit:"$p.png" >/dev/null) || status=$?
  [ $status -eq 124 ] || fail "$p --headless --until=3: exit status $status"
  [ -s "$scratch/$p.png" ] || fail "$p left no screenshot"
  # a video: the programs find the installed video module beside them
  status=0
  (cd "$scratch" && $p --headless --until=1 --video="$p.mkv" >/dev/null) || status=$?
  [ $status -eq 124 ] || fail "$p --headless --until=1 --video: exit status $status"
  [ -s "$scratch/$p.mkv" ] || fail "$p left no video"
  # a window (on SDL's dummy display and sound), and General MIDI: the window and the
  # synthesizer modules beside them too
  status=0
  (cd "$scratch" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $p --until=0.3 >/dev/null) || status=$?
  [ $status -eq 124 ] || fail "$p --until=0.3 in a window: exit status $status"
  if [ $p = textmenu ]; then
    status=0
    errors=$(cd "$scratch" && $p --headless --until=3 -- -gm 2>&1 >/dev/null) || status=$?
    [ $status -eq 124 ] && [ -z "$errors" ] || fail "$p --headless --until=3 -- -gm: exit status $status: $errors"
  fi
  $p --version | grep -qE "^$p [0-9]+\.[0-9]+\.[0-9]+" || fail "$p --version"
  page=$(MANPATH="$root/usr/share/man" man -w $p)
  [ "$page" = "$root/usr/share/man/man1/$p.1.gz" ] || fail "man -w $p gives $page"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $p warns: $warnings"
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "man $p shows no page"
  desktop-file-validate "$root/usr/share/applications/$p.desktop" || fail "$p.desktop"
done
echo "installed; ran textmenu, snowfall, wavetext from PATH, in a window and with a video too; pages and desktop entries good"

# remove (not purge): nothing of the package stays, not even an empty folder of its own,
# and dpkg forgets it (no "rc": no configuration and no scripts to keep)
dpkg_root --remove dosintros >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "dpkg --remove"; }
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left after removal: $left"
status=$(dpkg-query --root="$root" -W -f='${db:Status-Abbrev}' dosintros 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = "un " ] || fail "dpkg still knows the package after the remove: '$status'"
echo "removed without leftovers"
