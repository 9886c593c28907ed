#!/usr/bin/env bash
# The doors between the layers, as a second check beside the build's (cmake/Door.cmake):
# - the programs, the runtime and the players reach the PC through the door only: the
#   headers of pc/include (pc/pc.h with the plain types it uses, the clock its port
#   reads go through, the program's descriptor); none of pc's own headers, nothing of
#   host/, tools/ or text/, except each program's main.cpp, which starts the front end;
# - the door's headers let nothing more of the PC through;
# - the front ends (host/) reach the PC through the host contract and the headers a
#   host needs, listed below, and nothing of the programs, the runtime, the players or
#   the asset builders;
# - pc/ includes nothing of the layers above it: it knows no front end and no program.
# Every C++ file counts (.h, .hpp, .cpp, ...), a comment inside a directive is no
# disguise, and a relative path is followed to what it names. Lists every include past
# a door and fails. Usage: check-door.sh [SOURCE_ROOT]
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/..}")
door=(pc/pc.h pc/types.h pc/regs.h pc/program.h pc/clock.h)
host_may=(pc/host_contract.h pc/machine.h pc/run.h pc/assemble.h pc/dos_prompt.h pc/keyboard.h pc/vga.h
          pc/vga_status.h pc/audio.h pc/opl2.h pc/mpu401.h pc/midi_out.h)
above=(runtime players textmenu snowfall wavetext)
start=host/core/run.h  # what a program's main.cpp includes to start the front end

in_list() {  # needle list...
  local needle=$1 h
  shift
  for h in "$@"; do [[ $needle == "$h" ]] && return 0; done
  return 1
}

# file:line:header for every include in the files given, comments taken out first
includes() {
  perl -ne 's{/\*.*?\*/}{}g; print "$ARGV:$.:$1\n" if /^\s*#\s*include\s*[<"]([^">]+)[">]/; close ARGV if eof' "$@"
}

# What an include names, relative to the source root: a relative path or a file beside
# the includer as found there, pc/include/pc/X as pc/X
resolve() {  # includer header
  local dir path
  dir=$(dirname "$1")
  if [[ $2 == ./* || $2 == ../* || -e $dir/$2 ]]; then
    path=$(realpath -m --relative-to="$root" "$dir/$2")
  else
    path=$2
  fi
  echo "${path/#pc\/include\/pc\//pc/}"
}

files_in() {  # folder...
  local dir
  for dir in "$@"; do
    [[ -d $root/$dir ]] && find "$root/$dir" -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' \
      -o -name '*.inl' -o -name '*.ipp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' \) -print0
  done
}

bad=0
refuse() {  # where header why
  echo "${1#"$root"/}: includes $2, $3"
  bad=1
}

check() {  # kind files...
  local kind=$1 hit where header file
  shift
  (($#)) || return 0
  while IFS= read -r hit; do
    where=${hit%:*}
    file=${where%:*}
    header=$(resolve "$file" "${hit##*:}")
    case $kind in
      above)
        if [[ $header == pc/* ]] && ! in_list "$header" "${door[@]}"; then
          refuse "$where" "$header" "past the programs' door (above pc/ only ${door[*]})"
        elif [[ $header == host/* || $header == tools/* || $header == text/* ]] &&
             ! [[ $header == "$start" && $(basename "$file") == main.cpp ]]; then
          refuse "$where" "$header" "past the programs' door (only a main.cpp includes $start)"
        fi ;;
      door)
        if [[ $header == pc/* ]] && ! in_list "$header" "${door[@]}"; then
          refuse "$where" "$header" "which lets the PC past the programs' door (the door is ${door[*]})"
        fi ;;
      host)
        if [[ $header == pc/* ]] && ! in_list "$header" "${door[@]}" "${host_may[@]}"; then
          refuse "$where" "$header" "not one of the headers a host reaches the PC through (${host_may[*]})"
        elif [[ ${header%%/*} =~ ^(runtime|players|textmenu|snowfall|wavetext|tools)$ ]]; then
          refuse "$where" "$header" "a layer above the PC, which a front end never reaches"
        fi ;;
      pc)
        if [[ ${header%%/*} =~ ^(host|runtime|players|textmenu|snowfall|wavetext|tools|text)$ ]]; then
          refuse "$where" "$header" "a layer above the PC, which pc/ knows nothing of"
        fi ;;
    esac
  done < <(includes "$@")
}

list() { mapfile -d '' files < <(files_in "$@"); }
list "${above[@]}" && check above "${files[@]}"
list pc/include && check door "${files[@]}"
list host && check host "${files[@]}"
list pc && check pc "${files[@]}"
exit $bad
