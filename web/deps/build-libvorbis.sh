#!/bin/bash
# libvorbis's decoder and vorbisfile, the interface the game decodes its
# sounds through. The encoder's files stay out (see libvorbis-decode-only.c).
# Usage: build-libvorbis.sh SOURCE-DIR OBJECT-DIR PREFIX   (after libogg)
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 obj=$2 prefix=$3

cd "$src"
# barkmel.c, tone.c and psytune.c are programs with their own main(); the
# rest left out is the encoder, which the game never calls.
# window.c gives way to libvorbis-window.c, which includes it.
codec=("$WEB_DIR/deps/libvorbis-decode-only.c" "$WEB_DIR/deps/libvorbis-window.c")
for f in lib/*.c; do
    case $f in
        lib/barkmel.c|lib/tone.c|lib/psytune.c|lib/vorbisfile.c) ;;
        lib/vorbisenc.c|lib/analysis.c|lib/psy.c|lib/envelope.c|lib/bitrate.c|lib/smallft.c|lib/lpc.c) ;;
        lib/window.c) ;;
        *) codec+=("$f") ;;
    esac
done
flags=($WEB_CFLAGS -Iinclude -Ilib -I"$prefix/include")
emcc_archive "$prefix/lib/libvorbis.a" "$obj/vorbis" "${flags[@]}" -- "${codec[@]}"
emcc_archive "$prefix/lib/libvorbisfile.a" "$obj/vorbisfile" "${flags[@]}" -- lib/vorbisfile.c
install -m 644 -D -t "$prefix/include/vorbis" include/vorbis/codec.h include/vorbis/vorbisfile.h
