#!/bin/bash
# SDL2 through its own CMake project, which knows emscripten: the video,
# input and audio backends over the browser's canvas, events and Web Audio.
# Its configure checks take minutes (each is an emcc run), hence the cache.
# Usage: build-sdl2.sh SOURCE-DIR OBJECT-DIR PREFIX
#   WEB_THREADS=1 builds SDL's pthread backend (with -pthread in WEB_CFLAGS).
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 obj=$2 prefix=$3

if [ "${WEB_THREADS:-0}" = 1 ]; then threads=ON; else threads=OFF; fi
rm -rf "$obj"; mkdir -p "$(dirname "$obj")"
emcmake cmake -S "$src" -B "$obj" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$WEB_CFLAGS" -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=$threads -DSDL_PTHREADS=$threads >"$obj.configure.log" 2>&1 \
    || die "SDL2's configure failed; see $obj.configure.log"
cmake --build "$obj" -j "$WEB_JOBS" >"$obj.build.log" 2>&1 || die "SDL2's build failed; see $obj.build.log"
cmake --install "$obj" >/dev/null
