#!/bin/bash
# Runs the browser build's tests: the static server, the screenshot decoder
# and the bare page in headless Chromium. Installs what is missing first
# (Debian's chromium and imagemagick, puppeteer-core from the lock file) and
# builds the bare page (and the prefix under it, once).
# Usage: web/run-tests.sh [--threads]   (--threads: also the -pthread page)
set -euo pipefail
source "$(dirname "$0")/deps/common.sh"

case "${1:-}" in
    "") export ANTIPODES_WEB_THREADS=0 ;;
    --threads) export ANTIPODES_WEB_THREADS=1 ;;
    *) die "usage: web/run-tests.sh [--threads]" ;;
esac

"$WEB_DIR/deps/install-packages.sh" chromium imagemagick
# Debian's node and npm only where there is none: a node from elsewhere often
# brings its own npm, and Debian's npm package would conflict with it.
command -v node >/dev/null || "$WEB_DIR/deps/install-packages.sh" nodejs
command -v npm >/dev/null || "$WEB_DIR/deps/install-packages.sh" npm
"$WEB_DIR/build-bare.sh"
[ "$ANTIPODES_WEB_THREADS" = 1 ] && "$WEB_DIR/build-bare.sh" --threads

cd "$WEB_DIR/test"
# npm ci wipes and reinstalls; only when the lock file changed since.
if ! cmp -s package-lock.json node_modules/.antipodes-installed-lock 2>/dev/null; then
    npm ci --no-audit --no-fund
    cp package-lock.json node_modules/.antipodes-installed-lock
fi
node --test ./*.test.mjs
