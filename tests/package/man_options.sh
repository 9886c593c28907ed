#!/usr/bin/env bash
# man_options.sh PROGRAM PAGE: the options PROGRAM --help lists are the ones its manual
# page describes, no more and no fewer.
set -euo pipefail
program=$1 page=$2
# --help: each option line starts with the option, or options joined by ", "
help=$("$program" --help | grep -oE '^  --[^ ]+(, --[^ ]+)*' | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u)
# the page: the tags of its tagged paragraphs (the line after .TP)
man=$(awk '/^\.TP/ { getline; print }' "$page" | grep -oE '\\-\\-[a-z0-9]([a-z0-9]|\\-)*' | sed 's/\\-/-/g' | sort -u)
[ -n "$help" ] || { echo "no options in $program --help"; exit 1; }
if [ "$help" != "$man" ]; then
  echo "$(basename "$program") --help and $(basename "$page") differ (< only in --help, > only in the page):"
  diff <(echo "$help") <(echo "$man") | grep '^[<>]'
  exit 1
fi
echo "$(basename "$page"): $(echo "$help" | wc -l) options, as in --help"
