#!/bin/bash
# Everything the browser tests need, installed or built when missing: Debian's
# chromium and imagemagick, node and npm, puppeteer-core from the lock file,
# the bare page and the game's page (and the libraries under them, once).
# Usage: web/test/prepare.sh
set -euo pipefail
source "$(dirname "$0")/../deps/common.sh"
[ $# -eq 0 ] || die "usage: web/test/prepare.sh"

"$WEB_DIR/deps/install-packages.sh" chromium imagemagick
# Debian's node and npm only where there is none: a node from elsewhere often
# brings its own npm, and Debian's npm package would conflict with it.
command -v node >/dev/null || "$WEB_DIR/deps/install-packages.sh" nodejs
command -v npm >/dev/null || "$WEB_DIR/deps/install-packages.sh" npm
"$WEB_DIR/build-bare.sh"
"$WEB_DIR/build-page.sh"

cd "$WEB_DIR/test"
# npm ci wipes and reinstalls; only when the lock file changed since.
if ! cmp -s package-lock.json node_modules/.antipodes-installed-lock 2>/dev/null; then
    npm ci --no-audit --no-fund
    cp package-lock.json node_modules/.antipodes-installed-lock
fi
