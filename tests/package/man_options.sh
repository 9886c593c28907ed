#!/usr/bin/env bash
# man_options.sh PROGRAM PAGE: the options PROGRAM --help lists are the ones its manual
# page describes, no more and no fewer; and so are the keys of the config file.
set -euo pipefail
program=$1 page=$2
name=$(basename "$program")
usage=$("$program" --help)
compare() {  # what, from --help, from the page
  [ -n "$2" ] || { echo "no $1 in $name --help"; exit 1; }
  if [ "$2" != "$3" ]; then
    echo "$name --help and $(basename "$page") differ in the $1 (< only in --help, > only in the page):"
    diff <(echo "$2") <(echo "$3") | grep '^[<>]'
    exit 1
  fi
  echo "$(basename "$page"): $(echo "$2" | wc -l) $1, as in --help"
}
# --help: each option line starts with the option, or options joined by ", "
help=$(echo "$usage" | grep -oE '^  --[^ ]+(, --[^ ]+)*' | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u)
# the page: the tags of its tagged paragraphs (the line after .TP)
man=$(awk '/^\.TP/ { getline; print }' "$page" | grep -oE '\\-\\-[a-z0-9]([a-z0-9]|\\-)*' | sed 's/\\-/-/g' | sort -u)
compare options "$help" "$man"
# the config file's keys: the line after "Config file:" in --help; the tags of the
# page's CONFIG FILE section
help=$(echo "$usage" | awk '/^Config file:/ { getline; print }' | tr -d ' ' | tr ',' '\n' | sort -u)
man=$(awk '/^\.SH/ { inside = ($0 == ".SH CONFIG FILE") } inside && /^\.TP/ { getline; print $2 }' "$page" |
  sed 's/\\-/-/g' | sort -u)
compare "config keys" "$help" "$man"
