#!/bin/bash
# SDL2_mixer's channel mixer alone: with no codec defined, every codec file
# compiles to nothing, so the library holds no decoder. The game decodes its
# Ogg Vorbis sounds itself and hands the mixer PCM chunks.
# Usage: build-sdl2-mixer.sh SOURCE-DIR OBJECT-DIR PREFIX   (after SDL2)
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 obj=$2 prefix=$3

cd "$src"
emcc_archive "$prefix/lib/libSDL2_mixer.a" "$obj" $WEB_CFLAGS \
    -Iinclude -Isrc -Isrc/codecs -I"$prefix/include/SDL2" -- \
    src/mixer.c src/music.c src/effect_position.c src/effect_stereoreverse.c \
    src/effects_internal.c src/utils.c src/codecs/*.c
install -m 644 -D -t "$prefix/include/SDL2" include/SDL_mixer.h
