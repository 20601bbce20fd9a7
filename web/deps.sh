#!/bin/bash
# Builds the libraries the browser build links against, from Debian's source
# packages with Debian's emscripten, into a prefix of headers and static
# archives. Installs the Debian packages it needs first (as root or via sudo).
# A library is rebuilt only when its recipe, its source package, emcc, its
# flags or a library under it changed since the stamp it left.
#
# Usage: web/deps.sh   (into $ANTIPODES_WEB_CACHE/deps/prefix; ANTIPODES_WEB_CACHE
# defaults to build-web/ in the repository)
set -euo pipefail
source "$(dirname "$0")/deps/common.sh"

[ $# -eq 0 ] || die "usage: web/deps.sh"

started=$(date +%s)
"$WEB_DIR/deps/install-packages.sh" emscripten cmake make dpkg-dev debian-keyring
"$WEB_DIR/deps/fetch-sources.sh" zlib libpng1.6 libogg libvorbis libsdl2 libsdl2-mixer

prefix=$DEPS_PREFIX
export WEB_CFLAGS="-O2"
stamps=$prefix/stamps
mkdir -p "$stamps"
emcc_version=$(emcc_version)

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
cflags=$WEB_CFLAGS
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
    "$WEB_DIR/deps/build-$lib.sh" "$DEPS_SRC/$(basename "$dsc" .dsc)" "$DEPS_OBJ/$lib" "$prefix"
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
