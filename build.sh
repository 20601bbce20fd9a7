#!/usr/bin/env bash
# Sets up a Debian machine for Antipodes, builds it, and plays it or tests it.
#   ./build.sh play   install what is missing, build, start the game
#   ./build.sh test   install what is missing, build, run every test (the browser's too),
#                     and print how long each phase took
#   ./build.sh check  build the game, run the unit and architecture tests: the quick loop
#   ./build.sh web    install what is missing, build the browser page into build-web/page
#   ./build.sh serve  serve that page and its relay (/relay) on 127.0.0.1 (PORT=... for the port)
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
  libboost-dev libssl-dev openssl haproxy python3
  ccache
)
# What the browser build and its tests add (web/deps.sh and web/test/prepare.sh
# install them too, when run on their own).
WEB_PACKAGES=(emscripten make dpkg-dev debian-keyring chromium)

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

# ccache, where there is one, makes a second build of an unchanged file a copy.
CACHE_OPTIONS=()
use_ccache() {
  command -v ccache >/dev/null && CACHE_OPTIONS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  return 0
}
use_ccache

JOBS=$(nproc 2>/dev/null || echo 2)
# The two sanitizer trees build side by side, each with half the cores: a
# Beast file under a sanitizer takes up to 1.6 GB to compile. Their unit
# suites take one job more (a test there holds 0.2 to 0.4 GB): on two cores the
# tree done first would otherwise leave a core to nothing.
SANITIZER_JOBS=$((JOBS > 1 ? JOBS / 2 : 1))
SANITIZER_TEST_JOBS=$((SANITIZER_JOBS + 1))


build() {  # build [CMAKE_OPTION...]
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "${CACHE_OPTIONS[@]}" "$@"
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

# The sanitizer trees embed the art and sounds the desktop build made: the
# generator is a build tool, never instrumented, and its files are the same.
ASSETS=()
[ -d "$BUILD_DIR/generated/assets" ] && ASSETS=(-DANTIPODES_ASSET_DIR="$(cd "$BUILD_DIR/generated/assets" && pwd)")

# The programs of the unit suite (ctest -L unit): each must be built before
# ctest runs, or ctest counts its tests as failed.
UNIT_TARGETS=(antipodes_tests antipodes_enet_tests antipodes-relay antipodes_relay_tests antipodes_websocket_tests
  antipodes_room_link_tests)

# The test that plays the AddressSanitizer tree's game (it waits for that tree).
AFTER_ASAN='^e2e\.random_input_test$'

# The unit suite under AddressSanitizer and UndefinedBehaviorSanitizer, in
# BUILD_DIR/asan: the same build the random-input test plays, so it is made once.
# ASAN_BUILT is there once the tree is built: that test plays its game beside
# the suite.
ASAN_BUILT=$BUILD_DIR/asan/built.stamp
asan_unit_tests() {
  local dir=$BUILD_DIR/asan
  rm -f "$ASAN_BUILT"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DANTIPODES_SANITIZE=address -DANTIPODES_WERROR=ON \
    -DANTIPODES_TESTS=ON -DANTIPODES_BENCHMARKS=OFF "${CACHE_OPTIONS[@]}" "${ASSETS[@]}"
  cmake --build "$dir" -j "$SANITIZER_JOBS" --target antipodes "${UNIT_TARGETS[@]}"
  touch "$ASAN_BUILT"
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -L unit -j "$SANITIZER_TEST_JOBS" --output-on-failure)
}

# Each phase of a test run, timed, for the table at the end (printed whether
# the run passed or not). phase NAME COMMAND... runs a phase; beside NAME
# COMMAND... starts one at the lowest priority beside the phases that follow
# (a sanitizer tree compiling while the tests mostly wait for what the screen
# shows), its output in a log, and wait_beside NAME waits for it to end.
# NICENESS=0 beside ... starts one at the usual priority.
RUN_START=$SECONDS
RUN_EPOCH=$(date +%s)
PHASES=()
declare -A BESIDE_PID=() BESIDE_LOG=() BESIDE_T0=()
note_phase() {  # note_phase NAME START STATUS [END]
  PHASES+=("$1|$(($2 - RUN_START))|$((${4:-$SECONDS} - $2))|$([ "$3" -eq 0 ] && echo ok || echo "failed ($3)")")
}
phase() {
  local name=$1 t0=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  note_phase "$name" "$t0" "$status"
  return $status
}
beside() {
  local name=$1
  shift
  BESIDE_T0[$name]=$SECONDS
  BESIDE_LOG[$name]=$BUILD_DIR/beside-$(printf '%s' "$name" | tr -c 'a-z0-9' -).log
  mkdir -p "$BUILD_DIR"
  echo "== $name, beside what follows (its output: ${BESIDE_LOG[$name]})"
  # (its end is noted when it comes: a failed run may wait for it much later)
  local ends=${BESIDE_LOG[$name]}.end
  rm -f "$ends"
  (
    renice -n "${NICENESS:-19}" -p "$BASHPID" >/dev/null
    status=0
    "$@" || status=$?
    echo $(($(date +%s) - RUN_EPOCH + RUN_START)) >"$ends"
    exit $status
  ) >"${BESIDE_LOG[$name]}" 2>&1 &
  BESIDE_PID[$name]=$!
}
wait_built() {  # wait_built NAME FILE: until FILE is there or NAME has ended
  local pid=${BESIDE_PID[$1]:-}
  [ -n "$pid" ] || return 0
  while [ ! -e "$2" ] && kill -0 "$pid" 2>/dev/null; do sleep 1; done
}
wait_beside() {  # wait_beside NAME
  local name=$1 status=0
  [ -n "${BESIDE_PID[$name]:-}" ] || return 0
  wait "${BESIDE_PID[$name]}" || status=$?
  unset "BESIDE_PID[$name]"
  note_phase "$name (beside)" "${BESIDE_T0[$name]}" "$status" \
    "$(cat "${BESIDE_LOG[$name]}.end" 2>/dev/null || echo $SECONDS)"
  if [ $status -ne 0 ]; then
    tail -n 80 "${BESIDE_LOG[$name]}"
    echo "$name failed: ${BESIDE_LOG[$name]}" >&2
  fi
  return $status
}
phase_table() {
  local status=$? row name start seconds result total
  for name in "${!BESIDE_PID[@]}"; do
    echo "waiting for $name to end"
    wait_beside "$name" || true
  done
  total=$((SECONDS - RUN_START))
  echo
  printf '%-36s %7s %7s  %s\n' "Phase" "Start" "Time" "Result"
  for row in "${PHASES[@]}"; do
    IFS='|' read -r name start seconds result <<<"$row"
    printf '%-36s %4d:%02d %4d:%02d  %s\n' "$name" $((start / 60)) $((start % 60)) \
      $((seconds / 60)) $((seconds % 60)) "$result"
  done
  printf '%-36s %15d:%02d  %s\n' "all (from the start, wall clock)" $((total / 60)) $((total % 60)) \
    "$([ $status -eq 0 ] && echo passed || echo failed)"
}

case "${1:-}" in
  play)
    install_missing
    build
    exec "$BUILD_DIR/antipodes"
    ;;
  test)
    trap phase_table EXIT
    phase "packages" eval 'install_missing && web/deps/install-packages.sh "${WEB_PACKAGES[@]}"'
    use_ccache
    phase "desktop build" build -DANTIPODES_WERROR=ON -DANTIPODES_WEB_TESTS=ON
    [ -d "$BUILD_DIR/generated/assets" ] && ASSETS=(-DANTIPODES_ASSET_DIR="$(cd "$BUILD_DIR/generated/assets" && pwd)")
    # The sanitizer trees compile beside the browser build and the tests, at
    # the lowest priority: they take what the phases in front leave. The
    # random-input test plays the AddressSanitizer tree's game, so it runs
    # once that tree is built, after the other tests.
    beside "asan build + unit tests" asan_unit_tests
    beside "tsan build + unit tests" env JOBS="$SANITIZER_JOBS" TEST_JOBS="$SANITIZER_TEST_JOBS" scripts/tsan.sh --part build "$BUILD_DIR/tsan" "${CACHE_OPTIONS[@]}" "${ASSETS[@]}"
    phase "web libraries" web/deps.sh
    # The browser build and everything its tests drive (chromium, puppeteer-core).
    phase "bare page + game page" env ANTIPODES_WERROR=ON web/test/prepare.sh
    phase "tests (unit, e2e, web)" bash -c 'cd "$1" && ctest --output-on-failure -j "$2" -E "$3"' _ \
      "$BUILD_DIR" "$JOBS" "$AFTER_ASAN"
    # The ThreadSanitizer tree, the smaller, is done first on a small machine:
    # its game plays while the other tree finishes, ahead of that tree's
    # compiles, which run at the lowest priority.
    phase "wait for the tsan tree" wait_beside "tsan build + unit tests"
    NICENESS=0 beside "tsan game" scripts/tsan.sh --part game "$BUILD_DIR/tsan"
    # The random input (a minute of waiting on the screen) plays beside the
    # AddressSanitizer tree's unit suite, at the usual priority.
    phase "wait for the asan build" wait_built "asan build + unit tests" "$ASAN_BUILT"
    phase "random input (asan game)" bash -c 'cd "$1" && ctest --output-on-failure -R "$2"' _ \
      "$BUILD_DIR" "$AFTER_ASAN"
    phase "wait for the asan suite" wait_beside "asan build + unit tests"
    phase "wait for the tsan game" wait_beside "tsan game"
    ;;
  check)
    # The same desktop tree and options as test, so that the two share one
    # build; only the game and the unit suite are brought up to date.
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "${CACHE_OPTIONS[@]}" -DANTIPODES_WERROR=ON
    cmake --build "$BUILD_DIR" -j "$JOBS" --target antipodes "${UNIT_TARGETS[@]}"
    (cd "$BUILD_DIR" && ctest -L '^(unit|arch)$' -j "$JOBS" --output-on-failure)
    ;;
  web)
    install_missing
    web/build-page.sh
    ;;
  serve)
    page=${ANTIPODES_WEB_CACHE:-build-web}/page
    [ -f "$page/index.html" ] || { echo "no page in $page yet: run ./build.sh web first" >&2; exit 1; }
    # The relay beside it on the same origin (/relay), for online play.
    cmake --build "$BUILD_DIR" -j "$JOBS" --target antipodes-relay >/dev/null
    exec node web/serve.mjs --relay "$BUILD_DIR/relay/antipodes-relay" "$page" "${PORT:-8080}"
    ;;
  build)
    install_missing
    build
    ;;
  *)
    echo "usage: $0 play|test|check|build|web|serve" >&2
    exit 2
    ;;
esac
