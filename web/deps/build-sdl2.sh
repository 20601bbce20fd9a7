#!/bin/bash
# SDL2 through its own CMake project, which knows emscripten: the video,
# input and audio backends over the browser's canvas, events and Web Audio.
# Its configure checks take minutes (each is an emcc run), hence the answers
# given up front.
# Usage: build-sdl2.sh SOURCE-DIR OBJECT-DIR PREFIX
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 obj=$2 prefix=$3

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
# The configure's checks answered up front, when the answers were found with
# this emcc and this source (web/deps/write-sdl2-answers.sh writes them):
# seconds instead of minutes. Else SDL2 finds them itself.
answers=$(dirname "$0")/sdl2-configure-answers.cmake initial=()
if [ "$(sed -n 's/^# emcc: //p' "$answers")" = "$(emcc_version)" ] &&
        [ "$(sed -n 's/^# source: //p' "$answers")" = "$(basename "$src")" ]; then
    initial=(-C "$answers")
else
    log "SDL2's configure finds its answers itself (minutes: $answers is for another emcc or source;" \
        "web/deps/write-sdl2-answers.sh writes new ones)"
fi
rm -rf "$obj"; mkdir -p "$(dirname "$obj")"
run_logged "$obj.configure.log" "SDL2's configure" \
    emcmake cmake "${initial[@]}" -S "$src" -B "$obj" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    "${page_only[@]}" \
    || die "SDL2's configure failed; see $obj.configure.log"
run_logged "$obj.build.log" "SDL2's build" cmake --build "$obj" -j "$WEB_JOBS" \
    || die "SDL2's build failed; see $obj.build.log"
cmake --install "$obj" >/dev/null
