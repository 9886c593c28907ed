#!/usr/bin/env bash
# install_test.sh BUILD_DIR: `cmake --install` into a prefix of its own, as a person
# installs into /usr/local: the programs in PREFIX/games run from there and load their
# modules, the manual pages name the modules where they were put, the AppStream entries
# are valid; then the uninstall target takes it all away again.
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/install_test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix=$scratch/prefix
# the record of this install is the test's own, not the build folder's
export DOSINTROS_INSTALL_RECORD=$scratch/record XDG_CONFIG_HOME=$scratch/config

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "cmake --install"; }
installed=$(cd "$prefix" && find . -type f | sort)
for f in ./games/textmenu ./lib/dosintros/video.so ./share/man/man1/textmenu.1.gz ./share/doc/dosintros/copyright \
         ./share/doc/dosintros/changelog.gz ./share/metainfo/example.c_seed_3daf0236.textmenu.metainfo.xml; do
  grep -qxF "$f" <<<"$installed" || fail "not installed: $f"
done
[ "$(wc -l <"$DOSINTROS_INSTALL_RECORD")" -eq "$(wc -l <<<"$installed")" ] || fail "the record lists not every file"

for p in textmenu snowfall wavetext; do
  # the page names the modules in this prefix, and they are there
  modules=$(zcat "$prefix/share/man/man1/$p.1.gz" | sed -n 's/^\.I \(.*\.so\)$/\1/p')
  [ "$(echo "$modules" | wc -w)" -eq 3 ] || fail "$p.1 names not three modules: $modules"
  for m in $modules; do
    [[ $m == "$prefix"/* ]] || fail "$p.1 names $m, outside $prefix"
    [ -f "$m" ] || fail "$p.1 names $m, which is not installed"
  done
  # the installed program finds the installed video module from its games folder
  status=0
  (cd "$scratch" && "$prefix/games/$p" --headless --until=1 --video="$p.mkv" >/dev/null) || status=$?
  [ $status -eq 124 ] && [ -s "$scratch/$p.mkv" ] || fail "$prefix/games/$p --video: exit status $status"
done
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --pedantic --no-net "$prefix"/share/metainfo/*.metainfo.xml >"$scratch/appstream.log" 2>&1 ||
    { cat "$scratch/appstream.log"; fail "appstreamcli validate"; }
fi
echo "installed $(wc -l <<<"$installed") files into a prefix; each program ran from it with a video"

cmake --build "$build" --target uninstall >"$scratch/uninstall.log" 2>&1 || { cat "$scratch/uninstall.log"; fail "uninstall"; }
left=$(cd "$prefix" && find . -type f -o -type l -o -type d -name dosintros)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$DOSINTROS_INSTALL_RECORD" ] || fail "the record stays after uninstall"
echo "uninstalled: no file and no folder of the project's own left"
