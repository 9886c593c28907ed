#!/usr/bin/env bash
# man_options.sh PROGRAM PAGE: the options PROGRAM --help lists are the ones its manual
# page describes, no more and no fewer; and so are the keys of the config file. The
# lines before the options say what the program is, name every key and DOS argument
# the page's KEYS and DOS ARGUMENTS describe, and point to the page.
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
# the page's KEYS and DOS ARGUMENTS: each tag's words outside roff's quoted
# punctuation (.BR Up ", " Down: Up, Down); a tag without a macro ("any key") as it is
head=$(echo "$usage" | sed '/^usage:/,$d' | tr '\n' ' ')
tags() {
  awk -v section="$1" '/^\.SH/ { inside = ($0 == ".SH " section) } inside && /^\.TP/ { getline; print }' "$page" |
    sed -E 's/\\-/-/g; /^\.B/ { s/^\.[A-Z]+ //; s/"[^"]*"/ /g; s/ +/\n/g }' | sed '/^[[:punct:]]*$/d'
}
missing=""
while read -r tag; do
  [ -z "$tag" ] || [[ " $head " == *[\ \(]"$tag"[\ \),.\;]* ]] || missing+=" '$tag'"
done < <(tags KEYS; tags "DOS ARGUMENTS")
[ -z "$missing" ] || { echo "$name --help names not$missing from the page's KEYS and DOS ARGUMENTS"; exit 1; }
[[ "$head" == "$name: "*"man $name"* ]] || { echo "$name --help does not start with what it is and man $name"; exit 1; }
echo "$(basename "$page"): the keys and DOS arguments, as in --help"
