#!/bin/bash
# libpng with its prebuilt default configuration (every standard feature, no
# SIMD code, which has no wasm version).
# Usage: build-libpng.sh SOURCE-DIR OBJECT-DIR PREFIX   (after zlib)
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 obj=$2 prefix=$3

cd "$src"
cp scripts/pnglibconf.h.prebuilt pnglibconf.h
emcc_archive "$prefix/lib/libpng16.a" "$obj" $WEB_CFLAGS -I"$prefix/include" -- \
    png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c \
    pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
ln -sf libpng16.a "$prefix/lib/libpng.a"
install -m 644 -D -t "$prefix/include" png.h pngconf.h pnglibconf.h
