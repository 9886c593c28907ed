#!/usr/bin/env bash
# Loudness of each song as the programs play it, on the OPL2 and on General MIDI:
# EBU R128 integrated loudness and true peak (FFmpeg's ebur128 filter), and the
# differences the mix is balanced for (each song's two renderings; wavetext's tune
# against textmenu's song on the OPL2).
#   scripts/check-loudness.sh [BUILD_DIR]
set -euo pipefail
bin="${1:-build}/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# integrated LUFS and true peak dBTP of a WAV, from SECONDS for LENGTH seconds
measure() {
  ffmpeg -nostats -hide_banner -ss "$2" -t "$3" -i "$1" -af ebur128=peak=true -f null - 2>&1 |
    awk '/Integrated loudness:/{f=1} f&&/I:/{i=$2} f&&/Peak:/{p=$2} END{printf "%s %s\n", i, p}'
}

render() {  # NAME PROGRAM ARGS...
  local name=$1 program=$2
  shift 2
  "$bin/$program" --headless --wav="$work/$name.wav" "$@" >/dev/null
}

# textmenu's song under the menu (its first 90 s), snowfall's two songs (the jingle
# under the scroller, the snowfall song after it), wavetext's tune through both scenes.
for device in opl gm; do
  gm=(); [ "$device" = gm ] && gm=(-- -gm)
  render "textmenu-$device" textmenu --keys=2.5:Space --until=92 "${gm[@]}" || true
  render "snowfall-$device" snowfall --until=200 "${gm[@]}" || true
done
render wavetext-opl wavetext --keys=60:Esc,120:Esc --until=122 || true

declare -A lufs peak
row() {  # KEY WAV FROM LENGTH
  read -r l p < <(measure "$work/$2.wav" "$3" "$4")
  lufs[$1]=$l
  peak[$1]=$p
  printf '%-22s %7s LUFS  %6s dBTP\n' "$1" "$l" "$p"
}
row "MenuSong OPL2" textmenu-opl 2.5 88
row "MenuSong GM" textmenu-gm 2.5 88
row "ScrollerSong OPL2" snowfall-opl 0.5 20
row "ScrollerSong GM" snowfall-gm 0.5 20
row "SnowfallSong OPL2" snowfall-opl 23 150
row "SnowfallSong GM" snowfall-gm 23 150
row "wavetext tune OPL2" wavetext-opl 0.5 118
diff() { awk -v a="${lufs[$1]}" -v b="${lufs[$2]}" 'BEGIN{printf "%+.1f LU", a-b}'; }
echo "OPL2 - GM: MenuSong $(diff "MenuSong OPL2" "MenuSong GM"), ScrollerSong $(diff "ScrollerSong OPL2" "ScrollerSong GM"), SnowfallSong $(diff "SnowfallSong OPL2" "SnowfallSong GM")"
echo "wavetext tune - MenuSong on the OPL2: $(diff "wavetext tune OPL2" "MenuSong OPL2")"
