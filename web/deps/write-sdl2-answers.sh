#!/bin/bash
# Writes the answers SDL2's configure found under emcc (its CMakeCache.txt) as
# an initial cache for the next configure (cmake -C), to stdout. Each of its
# some 160 checks is an emcc compile and link that runs node; the answers are
# the same for every configure with the same emcc, SDL2 source and options,
# so web/deps/sdl2-configure-answers.cmake holds them and build-sdl2.sh gives
# them up front. Run again when emcc or the SDL2 source package changes
# (build-sdl2.sh says when its answers do not fit and does the full configure):
#   web/deps/write-sdl2-answers.sh build-web/deps/obj/sdl2 libsdl2_VERSION \
#       > web/deps/sdl2-configure-answers.cmake
# Usage: write-sdl2-answers.sh SDL2-OBJECT-DIR SOURCE-NAME
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ $# -eq 2 ] || die "usage: write-sdl2-answers.sh SDL2-OBJECT-DIR SOURCE-NAME"
cache=$1/CMakeCache.txt source_name=$2
[ -f "$cache" ] || die "no $cache: configure SDL2 first (web/deps.sh)"

printf '# What SDL2'"'"'s configure checks find under emcc, given up front (cmake -C):\n'
printf '# written by web/deps/write-sdl2-answers.sh from a full configure. Used only\n'
printf '# with the emcc and the source named here (build-sdl2.sh compares them).\n'
printf '# emcc: %s\n' "$(emcc_version)"
printf '# source: %s\n' "$source_name"
# The checks' results are the cache's internal entries; CMake's own, the
# options' shadows (SDL_*) and found programs' paths are not answers.
grep -E '^[A-Za-z0-9_]+:INTERNAL=' "$cache" \
    | grep -vE '^(CMAKE_|_|FIND_PACKAGE_MESSAGE_DETAILS_|SDL_)' \
    | sort \
    | while IFS= read -r line; do
        name=${line%%:INTERNAL=*} value=${line#*:INTERNAL=}
        case "$value" in *'"'*|*'\'*|*'$'*) die "unexpected value for $name: $value" ;; esac
        printf 'set(%s "%s" CACHE INTERNAL "")\n' "$name" "$value"
    done
