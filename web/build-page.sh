#!/bin/bash
# Builds the game's page: index.html, index.js and index.wasm in
# $ANTIPODES_WEB_CACHE/page (build-web/page), and the match trace program the
# desktop build compares itself with (build-web/game/web/test/match_trace.js).
# Installs what is missing and builds the libraries first (web/deps.sh, once).
# The art and sounds, and the page's icons, come from a desktop build's generator: BUILD_DIR (build/)
# is configured and its asset target built when they are not there yet.
# --music-inside builds the page as it was before the music became a file of
# its own, everything in the wasm, into page-music-inside/ (game-music-inside/):
# web/test/measure-game.mjs compares the two.
# Usage: web/build-page.sh [--music-inside]
set -euo pipefail
source "$(dirname "$0")/deps/common.sh"

game=game page=page page_files=()
case "${1:-}" in
    "") ;;
    --music-inside) game=game-music-inside page=page-music-inside page_files=(-DANTIPODES_PAGE_FILES=) ;;
    *) die "usage: web/build-page.sh [--music-inside]" ;;
esac

"$WEB_DIR/deps.sh"
"$WEB_DIR/deps/install-packages.sh" cmake make
command -v node >/dev/null || "$WEB_DIR/deps/install-packages.sh" nodejs

desktop=${BUILD_DIR:-build}
case "$desktop" in /*) ;; *) desktop=$REPO_DIR/$desktop ;; esac
# A tree whose configure never finished (no build files) is configured again.
if [ ! -f "$desktop/CMakeCache.txt" ] || { [ ! -f "$desktop/Makefile" ] && [ ! -f "$desktop/build.ninja" ]; }; then
    cmake -S "$REPO_DIR" -B "$desktop" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$desktop" -j "$WEB_JOBS" --target antipodes_asset_files antipodes_icons

# The page's JavaScript minifier (web/page.cmake); npm ci only when its lock
# file changed since the last install.
command -v npm >/dev/null || "$WEB_DIR/deps/install-packages.sh" npm
if ! cmp -s "$WEB_DIR/tools/package-lock.json" "$WEB_DIR/tools/node_modules/.antipodes-installed-lock" 2>/dev/null; then
    (cd "$WEB_DIR/tools" && npm ci --no-audit --no-fund)
    cp "$WEB_DIR/tools/package-lock.json" "$WEB_DIR/tools/node_modules/.antipodes-installed-lock"
fi

emcmake cmake -S "$REPO_DIR" -B "$WEB_CACHE/$game" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$DEPS_PREFIX" \
    -DANTIPODES_ASSET_DIR="$desktop/generated/assets" "${page_files[@]}" \
    -DANTIPODES_PAGE_DIR="$WEB_CACHE/$page" -DANTIPODES_WERROR="${ANTIPODES_WERROR:-OFF}" >/dev/null
cmake --build "$WEB_CACHE/$game" -j "$WEB_JOBS"
log "page: $WEB_CACHE/$page/index.html"
