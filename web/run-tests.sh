#!/bin/bash
# Runs the browser build's tests: the static server, the screenshot decoder,
# the bare page and the game's page in headless Chromium. Installs and builds
# what is missing first (web/test/prepare.sh). ./build.sh test runs the same
# tests through ctest (label web).
# Usage: web/run-tests.sh [--threads]   (--threads: also the -pthread page)
set -euo pipefail
source "$(dirname "$0")/deps/common.sh"

case "${1:-}" in
    "") export ANTIPODES_WEB_THREADS=0 ;;
    --threads) export ANTIPODES_WEB_THREADS=1 ;;
    *) die "usage: web/run-tests.sh [--threads]" ;;
esac

"$WEB_DIR/test/prepare.sh" "$@"
cd "$WEB_DIR/test"
node --test ./*.test.mjs
