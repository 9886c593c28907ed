#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, libFuzzer, AddressSanitizer and UBSan) and runs each
# for SECONDS (default 60), seeded with the committed assets; corpora stay in
# build-fuzz/corpus/ between runs. Finds go to build-fuzz/finds/; exit 1 if any.
#   ./scripts/fuzz.sh [SECONDS] [HARNESS...]
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  echo "fuzz.sh needs clang and libFuzzer: apt-get install clang libclang-rt-14-dev" >&2
  exit 2
fi
seconds=${1:-60}
shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DFUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null || exit 1
all=(key_script options asset_sources midi_song crunched_screen rad_player opl2_synth)
harnesses=("${@:-${all[@]}}")

# seed NAME PREFIX FILE...: the files as first inputs, after PREFIX bytes (printf form)
seed() {
  local dir=build-fuzz/corpus/$1 prefix=$2
  shift 2
  mkdir -p "$dir"
  for f in "$@"; do
    { printf "$prefix"; cat "$f"; } >"$dir/seed-$(basename "$f")"
  done
}
printf '2.5:Space,4:Down\n5.5:Enter 9:+Esc,9.5:-Esc,175f:Ctrl+Break' >build-fuzz/keys.seed
printf -- '--headless\0--keys=2.5:Space\0--screenshot=exit:x.png\0--until=6\0--\0-gm' >build-fuzz/options.seed
seed key_script '' build-fuzz/keys.seed
seed options '' build-fuzz/options.seed
seed asset_sources '\0' assets/textmenu/menusong.score assets/snowfall/*.score
seed asset_sources '\1' assets/wavetext/tune.score
seed asset_sources '\2' assets/textmenu/*.art
seed asset_sources '\3' assets/textmenu/page*.txt
seed asset_sources '\4' assets/wavetext/art_screen.art
seed asset_sources '\5' assets/wavetext/caption_font.txt
seed asset_sources '\6' assets/players/midi/genmidi.txt
seed midi_song '' assets/*/*.mid
seed crunched_screen '\377\377' assets/textmenu/*.crunched
seed rad_player '' assets/wavetext/tune.rad
seed rad_player '\1' assets/wavetext/tune.rad
# the FM synthesis: a note with every operator register, rhythm mode and the LFOs' depths
printf '\0\1\40\0\40\41\0\43\41\0\100\20\0\103\0\0\140\362\0\143\362\0\200\65\0\203\65\0\340\1\0\343\2\0\300\6\0\240\47\0\260\61\377\275\377\377\260\21' >build-fuzz/opl2.seed
seed opl2_synth '' build-fuzz/opl2.seed

mkdir -p build-fuzz/finds
status=0
for h in "${harnesses[@]}"; do
  echo "== $h: $seconds s"
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/bin/${h}_fuzz" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="build-fuzz/finds/$h-" "build-fuzz/corpus/$h" 2>"build-fuzz/$h.log"
  rc=$?
  tail -n 1 "build-fuzz/$h.log"
  if [ $rc != 0 ]; then
    echo "FOUND: see build-fuzz/$h.log and build-fuzz/finds/"
    status=1
  fi
done
exit $status
