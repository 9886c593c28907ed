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
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize --output-on-failure --timeout 600 -j"$jobs"
