#!/usr/bin/env bash
# The compiler keeps the programs' door: the compiler launcher of every target above it
# (cmake/Door.cmake). It runs the compile, then reads the compiler's own list of the
# headers it took (the -MF file), so that no spelling gets past it: a relative path, a
# comment inside the directive, a macro, a header of another name that includes one.
# Any header of the source tree outside pc/include and the target's folders fails the
# compile, naming the source and the header; the object is removed, so the next build
# tries again.
# Usage (as CXX_COMPILER_LAUNCHER): door-compile.sh SOURCE_ROOT BUILD_ROOT FOLDERS -- COMPILER ARGS...
#   FOLDERS: the target's folders in the source tree, comma-separated (textmenu,runtime)
set -uo pipefail
root=$(realpath -m "$1")
build=$(realpath -m "$2")
IFS=, read -r -a folders <<<"$3"
shift 4
"$@" || exit
depfile="" object="" source=""
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  case ${args[i]} in
    -MF) depfile=${args[i + 1]} ;;
    -o) object=${args[i + 1]} ;;
    -c) source=${args[i + 1]} ;;
  esac
done
if [[ -z $depfile || ! -f $depfile ]]; then
  echo "door-compile.sh: the compile wrote no -MF list of its headers; cannot keep the door" >&2
  exit 1
fi
# the make rule's prerequisites: past the target, split at blanks that are not escaped
mapfile -t deps < <(perl -0777 -ne 's/\\\n/ /g; s/^.*?:\s+//s;
  print "$_\n" for map { s/\\ / /gr } grep { length } split /(?<!\\)\s+/' "$depfile")
mapfile -t real < <(realpath -m -- "${deps[@]}")
allowed=("$root/pc/include/")
for f in "${folders[@]}"; do allowed+=("$root/$f/"); done
bad=0
for header in "${real[@]}"; do
  [[ $header == "$build"/* || $header != "$root"/* ]] && continue  # generated or the system's
  ok=0
  for a in "${allowed[@]}"; do [[ $header == "$a"* ]] && ok=1 && break; done
  if ((!ok)); then
    echo "${source#"$root"/}: includes ${header#"$root"/}, past the programs' door" \
      "(above pc/ only pc/include and ${folders[*]})" >&2
    bad=1
  fi
done
if ((bad)); then
  rm -f -- "$object"
  exit 1
fi
