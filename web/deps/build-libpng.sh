#!/bin/bash
# libpng configured by libpng's own option scripts (awk and a C preprocessor)
# down to what the game's image loader uses (libpng-read-only.dfa): the page
# carries no writer, no colour management and no text chunks. No SIMD code,
# which has no wasm version.
# Usage: build-libpng.sh SOURCE-DIR OBJECT-DIR PREFIX   (after zlib)
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 obj=$2 prefix=$3

cd "$src"
rm -f pnglibconf.h pnglibconf.dfn pnglibconf.pre pnglibconf.out
mkdir -p "$(dirname "$obj")"
# pngusr.dfa, which the scripts also read, is the source's own (empty of options).
make -s -f scripts/pnglibconf.mak AWK=awk CPP="emcc -E" CPPFLAGS="-I$prefix/include" \
    DFA_XTRA="$WEB_DIR/deps/libpng-read-only.dfa" pnglibconf.h >/dev/null 2>"$obj.pnglibconf.log" \
    || die "libpng's configuration failed; see $obj.pnglibconf.log"
emcc_archive "$prefix/lib/libpng16.a" "$obj" $WEB_CFLAGS -I"$prefix/include" -- \
    png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c \
    pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
ln -sf libpng16.a "$prefix/lib/libpng.a"
install -m 644 -D -t "$prefix/include" png.h pngconf.h pnglibconf.h
