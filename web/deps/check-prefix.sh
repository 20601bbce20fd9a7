#!/bin/bash
# Links web/deps/check-prefix.c against a prefix and runs it under node.
# Usage: check-prefix.sh PREFIX [EXTRA-EMCC-FLAG...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
prefix=$1; shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The archives by path: "-lSDL2_mixer" would make emcc fetch its own port.
emcc -O2 "$@" -I"$prefix/include" -I"$prefix/include/SDL2" "$WEB_DIR/deps/check-prefix.c" \
    "$prefix/lib/libSDL2_mixer.a" "$prefix/lib/libSDL2.a" \
    "$prefix/lib/libpng16.a" "$prefix/lib/libz.a" \
    "$prefix/lib/libvorbisfile.a" "$prefix/lib/libvorbis.a" "$prefix/lib/libogg.a" \
    -o "$out/check.js"
# Node 20's own fetch() confuses emcc's output about where it runs.
node --no-experimental-fetch "$out/check.js"
