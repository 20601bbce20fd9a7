#!/bin/bash
# zlib for libpng: the library's C files straight through emcc (its configure
# script does not know emcc); the defines are what configure would find.
# Usage: build-zlib.sh SOURCE-DIR OBJECT-DIR PREFIX   (WEB_CFLAGS: -O2)
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 obj=$2 prefix=$3

cd "$src"
# DYNAMIC_CRC_TABLE: zlib's own option to compute its CRC tables once, at the
# first check (under a millisecond), instead of sending 10 KB of them that do
# not compress.
emcc_archive "$prefix/lib/libz.a" "$obj" $WEB_CFLAGS -DHAVE_UNISTD_H -DHAVE_STDARG_H -DDYNAMIC_CRC_TABLE -- \
    adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
install -m 644 -D -t "$prefix/include" zlib.h zconf.h
