#!/usr/bin/env bash
# Sets up a Debian machine for Antipodes, builds it, and plays it or tests it.
#   ./build.sh play   install what is missing, build, start the game
#   ./build.sh test   install what is missing, build, run every test (the browser's too)
#   ./build.sh web    install what is missing, build the browser page into build-web/page
#   ./build.sh serve  serve that page and its relay (/relay) on 127.0.0.1 (PORT=... for the port,
#                     THREADS=1 for its threaded variant)
# Extra: ./build.sh build (build only), BUILD_DIR=... to build elsewhere.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libx11-dev libpng-dev zlib1g-dev libvorbis-dev libogg-dev
  libenet-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth x11-apps x11-utils xdotool openbox imagemagick sox libgl1-mesa-dri weston
  desktop-file-utils appstream dpkg-dev file
  nftables vde2 iproute2
  libboost-dev libssl-dev haproxy
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

JOBS=$(nproc 2>/dev/null || echo 2)

build() {  # build [CMAKE_OPTION...]
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

# The unit suite under AddressSanitizer and UndefinedBehaviorSanitizer, in
# BUILD_DIR/asan: the same build the random-input test plays, so it is made once.
asan_unit_tests() {
  local dir=$BUILD_DIR/asan
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DANTIPODES_SANITIZE=address -DANTIPODES_WERROR=ON \
    -DANTIPODES_TESTS=ON -DANTIPODES_BENCHMARKS=OFF
  cmake --build "$dir" -j "$JOBS" --target antipodes antipodes_tests
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -L unit -j "$JOBS" --output-on-failure)
}

case "${1:-}" in
  play)
    install_missing
    build
    exec "$BUILD_DIR/antipodes"
    ;;
  test)
    install_missing
    build -DANTIPODES_WERROR=ON -DANTIPODES_WEB_TESTS=ON
    asan_unit_tests
    # The browser build and everything its tests drive (chromium, puppeteer-core).
    ANTIPODES_WERROR=ON web/test/prepare.sh
    (cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS")
    scripts/tsan.sh "$BUILD_DIR/tsan"
    ;;
  web)
    install_missing
    web/build-page.sh
    ;;
  serve)
    page=${ANTIPODES_WEB_CACHE:-build-web}/page
    [ -f "$page/index.html" ] || { echo "no page in $page yet: run ./build.sh web first" >&2; exit 1; }
    # The plain page, smaller and quicker to start; THREADS=1 serves it cross-origin
    # isolated, where it runs its threaded variant.
    isolation=(--no-isolation)
    [ "${THREADS:-0}" = 1 ] && isolation=()
    # The relay beside it on the same origin (/relay), for online play.
    cmake --build "$BUILD_DIR" -j "$JOBS" --target antipodes-relay >/dev/null
    exec node web/serve.mjs "${isolation[@]}" --relay "$BUILD_DIR/relay/antipodes-relay" "$page" "${PORT:-8080}"
    ;;
  build)
    install_missing
    build
    ;;
  *)
    echo "usage: $0 play|test|build|web|serve" >&2
    exit 2
    ;;
esac
