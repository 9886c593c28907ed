#!/usr/bin/env bash
# Serves the web page built by ./scripts/build-web.sh on http://127.0.0.1:8000/ (or the
# port given), as any static host would: files only, nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
site=build-web/site
[ -f "$site/index.html" ] || { echo "serve-web: no $site (./scripts/build-web.sh builds it)" >&2; exit 1; }
port=${1:-8000}
echo "http://127.0.0.1:$port/" >&2
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
