#!/usr/bin/env bash
# The README's walks of the three programs, headless, with every capture at once: exit
# screenshots (.png, .txt, .bin), --frames, --wav, --video (.mkv and .mp4), the standard
# output and the exit status. Prints one line per artefact, "walk/what sha256", so that
# two builds (before and after a change that should change nothing) compare with diff:
#   scripts/run-hashes.sh old/build/bin > before; scripts/run-hashes.sh build/bin > after
#   diff before after
# Usage: run-hashes.sh BIN_DIR [SCRATCH_DIR]
set -euo pipefail
bin=$(realpath "$1")
scratch=$(realpath -m "${2:-$(mktemp -d)}")
walks=(
  "textmenu-credits textmenu --keys=2.5:Space,5:Down,5.5:Enter,9:Esc,12:Esc"
  "textmenu-menu textmenu --keys=2.5:Space,4:Down --until=6"
  "textmenu-page textmenu --keys=2.5:Space,4:Down,5.5:Enter,9:Esc --until=10"
  "textmenu-gm textmenu --keys=2.5:Space,4:Esc --until=8 -- -gm"
  "snowfall-lines snowfall --keys=8:Space,20:+Esc,21.5:-Esc"
  "snowfall-video snowfall --keys=8:Space --until=30"
  "snowfall-gm snowfall --keys=3:Space,6:Esc --until=9 -- -gm"
  "wavetext-viewer wavetext --keys=4:Esc,5:PgDn,7:Esc"
)
for walk in "${walks[@]}"; do
  read -r name program args <<<"$walk"
  dir=$scratch/$name
  rm -rf "$dir" && mkdir -p "$dir/frames"
  opts=${args%% -- *}
  tail=""
  [[ $args == *" -- "* ]] && tail=${args#* -- }
  # shellcheck disable=SC2086  # the walk's options are words
  set +e
  cd "$dir"  # the messages name the files as given: the same in every scratch folder
  "$bin/$program" --headless --no-config $opts --screenshot=exit:exit.png \
    --screenshot=exit:exit.bin --frames=frames \
    --wav=sound.wav --video=video.mkv ${tail:+-- $tail} >stdout 2>stderr
  echo $? >status
  # the .txt apart: a run that ends in mode 13h has none, and says so with status 1
  "$bin/$program" --headless --no-config $opts --video=video.mp4 --screenshot=exit:exit.txt \
    ${tail:+-- $tail} >/dev/null 2>stderr.txt
  echo $? >>status
  set -e
  cd - >/dev/null
  for f in exit.png exit.txt exit.bin sound.wav video.mkv video.mp4 stdout stderr stderr.txt status; do
    if [[ -f $dir/$f ]]; then echo "$name/$f $(sha256sum <"$dir/$f" | cut -d' ' -f1)"; else echo "$name/$f none"; fi
  done
  echo "$name/frames $(cd "$dir/frames" && ls | wc -l) $(cd "$dir/frames" && sha256sum -- * | sha256sum | cut -d' ' -f1)"
done
