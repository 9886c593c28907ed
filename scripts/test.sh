#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build and
# once built with AddressSanitizer and UBSan; the web page in a browser after the first.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"
# the web page, built and run in Debian's chromium against the build's programs
./scripts/build-web.sh
node --test tests/web/
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
# Leaks fail a test, but for those of libraries we do not build (tests/lsan.supp). The
# virtual displays have no GLX: Mesa's software GL driver, which SDL loads to try it,
# leaks as it is unloaded again, where LeakSanitizer can name no library to suppress
# (on such a display the window draws on its surface in either case).
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
  TEST_XVFB_OPTIONS="-extension GLX" ctest --test-dir build-sanitize --output-on-failure --timeout 600 -j"$jobs"
