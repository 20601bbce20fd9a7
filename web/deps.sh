#!/bin/bash
# Builds the libraries the browser build links against, from Debian's source
# packages with Debian's emscripten, into a prefix of headers and static
# archives. Installs the Debian packages it needs first (as root or via sudo).
# A library is rebuilt only when its recipe, its source package, emcc, its
# flags or a library under it changed since the stamp it left.
#
# Usage: web/deps.sh [--threads]
#   default:   $ANTIPODES_WEB_CACHE/deps/prefix     (no threads)
#   --threads: $ANTIPODES_WEB_CACHE/deps/prefix-mt  (everything built with
#              -pthread, SDL with its pthread backend: wasm-ld refuses to mix
#              objects built with and without it in a shared-memory program)
# ANTIPODES_WEB_CACHE defaults to build-web/ in the repository.
set -euo pipefail
source "$(dirname "$0")/deps/common.sh"

variant=st
case "${1:-}" in
    "") ;;
    --threads) variant=mt ;;
    *) die "usage: web/deps.sh [--threads]" ;;
esac

started=$(date +%s)
"$WEB_DIR/deps/install-packages.sh" emscripten cmake make dpkg-dev debian-keyring
"$WEB_DIR/deps/fetch-sources.sh" zlib libpng1.6 libogg libvorbis libsdl2 libsdl2-mixer

if [ $variant = mt ]; then
    prefix=$DEPS_DIR/prefix-mt; export WEB_CFLAGS="-O2 -pthread" WEB_THREADS=1
else
    prefix=$DEPS_DIR/prefix; export WEB_CFLAGS="-O2" WEB_THREADS=0
fi
stamps=$prefix/stamps
mkdir -p "$stamps"
emcc_version=$(emcc --version | head -n 1)

# build LIBRARY SOURCE-PACKAGE [LIBRARY-UNDER-IT...]
build() {
    local lib=$1 pkg=$2; shift 2
    local dsc stamp under
    dsc=$(dsc_of "$pkg")
    # The recipe: its script, the shared settings, and any file of its own
    # (web/deps/LIB-*, such as a configuration it passes to the library).
    local recipe_files=("$WEB_DIR/deps/build-$lib.sh" "$WEB_DIR/deps/common.sh") extra
    for extra in "$WEB_DIR/deps/$lib"-*; do [ -e "$extra" ] && recipe_files+=("$extra"); done
    stamp="source=$(basename "$dsc")
emcc=$emcc_version
cflags=$WEB_CFLAGS threads=$WEB_THREADS
recipe=$(cat "${recipe_files[@]}" | sha256sum | cut -d' ' -f1)"
    for under in "$@"; do
        stamp+=$'\n'"$under=$(sha256sum <"$stamps/$under" | cut -d' ' -f1)"
    done
    if [ -f "$stamps/$lib" ] && [ "$(cat "$stamps/$lib")" = "$stamp" ]; then
        log "$lib is up to date"
        return
    fi
    log "building $lib from $(basename "$dsc" .dsc)"
    local t0=$(date +%s)
    rm -f "$stamps/$lib"
    "$WEB_DIR/deps/build-$lib.sh" "$DEPS_SRC/$(basename "$dsc" .dsc)" "$DEPS_OBJ/$variant/$lib" "$prefix"
    printf '%s\n' "$stamp" >"$stamps/$lib"
    log "built $lib in $(( $(date +%s) - t0 )) s"
}

build zlib zlib
build libpng libpng1.6 zlib
build libogg libogg
build libvorbis libvorbis libogg
build sdl2 libsdl2
build sdl2-mixer libsdl2-mixer sdl2

log "prefix ready in $(( $(date +%s) - started )) s: $prefix"
