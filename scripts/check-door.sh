#!/usr/bin/env bash
# The programs, the runtime and the players reach the PC through one door: pc/pc.h
# (with the plain types it uses and the program's descriptor), never the machine or a
# device. Lists every include past it and fails; also when a door header itself lets
# more of the PC through. Usage: check-door.sh [SOURCE_ROOT]
set -uo pipefail
root=${1:-$(dirname "$0")/..}
door=(pc/pc.h pc/types.h pc/regs.h pc/program.h)
above=(runtime players textmenu snowfall wavetext)

allowed() {
  local h
  for h in "${door[@]}"; do [[ $1 == "$h" ]] && return 0; done
  return 1
}

# file:line:pc/header for each include of a pc/ header in the files given
pc_includes() {
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]pc/[^">]+[">]' "$@" 2>/dev/null |
    sed -E 's/^([^:]+:[0-9]+):.*[<"](pc\/[^">]+)[">].*/\1:\2/'
}

bad=0
files=()
for dir in "${above[@]}"; do
  [[ -d $root/$dir ]] && while IFS= read -r -d '' f; do files+=("$f"); done \
    < <(find "$root/$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
for h in "${door[@]}"; do [[ -f $root/$h ]] && files+=("$root/$h"); done

if ((${#files[@]})); then
  while IFS= read -r hit; do
    header=${hit##*:}
    where=${hit%:*}
    if ! allowed "$header"; then
      echo "${where#"$root"/}: includes $header, past the programs' door (above pc/ only ${door[*]})"
      bad=1
    fi
  done < <(pc_includes "${files[@]}")
fi
exit $bad
