#!/bin/bash
# Builds the bare page (web/bare/) against the prefix web/deps.sh made.
# Output: $ANTIPODES_WEB_CACHE/bare/index.html with index.js and index.wasm.
# Usage: web/build-bare.sh   (runs web/deps.sh, quick once built)
set -euo pipefail
source "$(dirname "$0")/deps/common.sh"

[ $# -eq 0 ] || die "usage: web/build-bare.sh"
prefix=$DEPS_PREFIX out=$WEB_CACHE/bare
"$WEB_DIR/deps.sh"
mkdir -p "$out"

# gnu11: EM_ASM needs the GNU dialect.
# libSDL2.a by path, and -I before anything else: emcc puts its own SDL 1
# headers on the system include path and maps some -l names to its ports.
# -sMINIFY_HTML=0: the HTML minifier of this emscripten crashes at -O2.
# The two library functions are called by SDL2's audio code from JavaScript,
# and nothing else asks for them, so the linker would leave them out.
emcc -O2 -std=gnu11 -Wall -Wextra \
    -I"$prefix/include/SDL2" "$WEB_DIR/bare/bare.c" \
    "$prefix/lib/libSDL2.a" \
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sENVIRONMENT=web \
    -sMINIFY_HTML=0 '-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=["$autoResumeAudioContext","$dynCall"]' \
    --shell-file "$WEB_DIR/bare/shell.html" -o "$out/index.html"
log "bare page: $out/index.html"
