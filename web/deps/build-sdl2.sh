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
# Only what a page of the game uses: the window and its WebGL context, input
# (keys, pointer, touch, game controllers), audio and timers. The renderer, the
# stand-in video and audio drivers, haptics, sensors, power, locale, URLs and
# the USB controller drivers would only add to the download. Small code over
# fast code: nothing of SDL's is busy in a frame.
page_only=(-DCMAKE_C_FLAGS="$WEB_CFLAGS -Oz"
    -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF
    -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_HIDAPI=OFF -DSDL_HIDAPI_JOYSTICK=OFF
    -DSDL_VIRTUAL_JOYSTICK=OFF -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_DUMMYAUDIO=OFF
    -DSDL_DISKAUDIO=OFF)
rm -rf "$obj"; mkdir -p "$(dirname "$obj")"
emcmake cmake -S "$src" -B "$obj" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=$threads -DSDL_PTHREADS=$threads \
    "${page_only[@]}" >"$obj.configure.log" 2>&1 \
    || die "SDL2's configure failed; see $obj.configure.log"
cmake --build "$obj" -j "$WEB_JOBS" >"$obj.build.log" 2>&1 || die "SDL2's build failed; see $obj.build.log"
cmake --install "$obj" >/dev/null
