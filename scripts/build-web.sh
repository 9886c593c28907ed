#!/usr/bin/env bash
# Builds the web page into build-web/site/: the three programs compiled to WebAssembly
# with Debian's emscripten over the page's front end (host/web/), the page's files
# (web/), the General MIDI synthesizer for the page (js-synthesizer from npm) and the
# SoundFont. The libraries the programs use (libsoxr, and libpng with zlib for the
# scripted mode's screenshots) are built for the web from Debian's source packages, fetched with apt-get source through a source list
# of the build's own (the system's archives, as deb-src); they are built once and kept
# in build-web/wasm/deps until their versions change. The site is static files only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/wasm/deps  # inside the build folder: the door takes its headers as the system's
prefix=$deps/prefix
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
export NODE_PATH=/usr/share/nodejs  # emscripten's JavaScript optimiser's modules
for tool in emcc emcmake node dpkg-source; do
  command -v $tool >/dev/null || { echo "build-web: $tool is missing (./scripts/install-deps.sh installs it)" >&2; exit 1; }
done

# --- the libraries, from Debian's source packages --------------------------------
apt_dir=$deps/apt
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1)
sources=(libsoxr libpng1.6 zlib)
fetch_sources() {
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # the archives the system installs from, as source entries
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" > "$apt_dir/sources/$(basename "$f").list"
  done
  apt-get "${apt_opts[@]}" -qq update
}
versions() {
  for s in "${sources[@]}"; do apt-cache "${apt_opts[@]}" showsrc "$s" | sed -n 's/^Version: //p' | head -1; done | tr '\n' ' '
}
mkdir -p "$deps"
if [ ! -f "$deps/stamp" ] || [ ! -d "$apt_dir/lists" ]; then fetch_sources; fi
wanted="$(versions) $(cat "$root/scripts/build-web.sh" "$root"/web/patches/* | sha1sum | cut -c1-12)"
if [ "$(cat "$deps/stamp" 2>/dev/null)" != "$wanted" ]; then
  echo "build-web: building the libraries from Debian's source packages" >&2
  rm -rf "$deps"/{src,soxr,zlib,png} "$prefix"
  mkdir -p "$deps/src" "$prefix/include" "$prefix/lib"
  (cd "$deps/src" && apt-get "${apt_opts[@]}" -qq source "${sources[@]}" >/dev/null 2>&1)
  src=$deps/src
  dir_of() { find "$src" -maxdepth 1 -type d -name "$1-*" | head -1; }
  emc() { emcc -O2 -fexceptions "$@"; }

  # libsoxr: its scalar engines give what the Linux build's gives, sample for sample;
  # the patch gives its FFT's table the types it is called through
  patch -s -p1 -d "$(dir_of libsoxr)" < "$root/web/patches/libsoxr-call-types.patch"
  emcmake cmake -S "$(dir_of libsoxr)" -B "$deps/soxr" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTS=OFF -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev >/dev/null
  cmake --build "$deps/soxr" -j"$jobs" >/dev/null
  cmake --install "$deps/soxr" >/dev/null

  # zlib (what libpng needs of it) and libpng
  zlib=$(dir_of zlib)
  cp "$zlib/zconf.h.in" "$zlib/zconf.h"
  mkdir -p "$deps/zlib"
  for f in adler32 compress crc32 deflate inflate infback inftrees inffast trees uncompr zutil; do
    emc -c "$zlib/$f.c" -o "$deps/zlib/$f.o"
  done
  emar rcs "$prefix/lib/libz.a" "$deps"/zlib/*.o
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
  emcmake cmake -S "$(dir_of libpng1.6)" -B "$deps/png" -DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -Wno-dev >/dev/null
  cmake --build "$deps/png" -j"$jobs" >/dev/null
  cmake --install "$deps/png" >/dev/null

  echo "$wanted" > "$deps/stamp"
fi

# --- the programs --------------------------------------------------------------
emcmake cmake -S "$root" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DWEB_DEPS="$prefix" >/dev/null
cmake --build "$out/wasm" -j"$jobs" --target textmenu snowfall wavetext

# --- the site --------------------------------------------------------------------
[ -d "$root/web/node_modules/js-synthesizer" ] || (cd "$root/web" && npm ci --no-audit --no-fund >/dev/null)
site=$out/site
rm -rf "$site"
mkdir -p "$site/pictures"
cp "$root"/web/{index.html,page.js,picture.js,page.css,keys.js,sound_worklet.js} "$site/"
for p in textmenu snowfall wavetext; do
  sed "s/@PROGRAM@/$p/g" "$root/web/program.html" > "$site/$p.html"
  cp "$out/wasm/bin/$p.js" "$out/wasm/bin/$p.wasm" "$site/"
done
cp "$root"/docs/screenshots/{textmenu-menu,snowfall-snow,wavetext-wave}.png "$site/pictures/"
synth=$root/web/node_modules/js-synthesizer
cp "$synth/dist/js-synthesizer.min.js" "$synth/externals/libfluidsynth-2.3.0.js" "$site/"
cp /usr/share/sounds/sf2/TimGM6mb.sf2 "$site/"
echo "build-web: $site" >&2
