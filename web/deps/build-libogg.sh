#!/bin/bash
# libogg, the container under Vorbis. config_types.h is what its configure
# script would write; the fixed-width types of <stdint.h> say the same.
# Usage: build-libogg.sh SOURCE-DIR OBJECT-DIR PREFIX
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 obj=$2 prefix=$3

cd "$src"
cat > include/ogg/config_types.h <<'TYPES'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
TYPES
emcc_archive "$prefix/lib/libogg.a" "$obj" $WEB_CFLAGS -Iinclude -- src/bitwise.c src/framing.c
install -m 644 -D -t "$prefix/include/ogg" include/ogg/ogg.h include/ogg/os_types.h include/ogg/config_types.h
