#!/bin/bash
# Runs the browser build's tests: the static server, the screenshot decoder,
# the library prefix, the bare page and the game's page, in headless Chromium.
# Installs and builds what is missing first (web/test/prepare.sh). ./build.sh
# test runs the same tests through ctest (label web).
# Usage: web/run-tests.sh
set -euo pipefail
source "$(dirname "$0")/deps/common.sh"

[ $# -eq 0 ] || die "usage: web/run-tests.sh"
"$WEB_DIR/test/prepare.sh"
cd "$WEB_DIR/test"
node --test ./*.test.mjs
