#!/usr/bin/env bash
# ThreadSanitizer over the game: builds it with -DANTIPODES_SANITIZE=thread in
# BUILD_DIR (build/tsan), runs the unit suite, then plays the real binary through
# intro, menu and a match (scripts/tsan_game.sh). Reports in system libraries are
# suppressed by library (tests/tsan.supp); any other report fails the run.
#
#   scripts/tsan.sh [--part build|game] [BUILD_DIR [CMAKE_OPTION...]]
#   --part build: the build and its unit suite only; --part game: the game only
#   (./build.sh test builds beside its other tests, then plays). ./build.sh test
#   also passes its compiler cache and the desktop build's art and sounds.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
part=all
if [ "${1:-}" = --part ]; then
  part=${2:-}
  case "$part" in build|game) ;; *) echo "usage: $0 [--part build|game] [BUILD_DIR [CMAKE_OPTION...]]" >&2; exit 2 ;; esac
  shift 2
fi
BUILD=${1:-$REPO/build/tsan}
[ $# -gt 0 ] && shift
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}  # JOBS=N: the build.sh test run gives it half
TEST_JOBS=${TEST_JOBS:-$JOBS}  # TEST_JOBS=N: the suite's jobs (one more there)

t0=$(date +%s)
if [ "$part" != game ]; then
  cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DANTIPODES_SANITIZE=thread \
    -DANTIPODES_WERROR=ON -DANTIPODES_TESTS=ON -DANTIPODES_BENCHMARKS=OFF "$@" >/dev/null
  # Every program of the unit suite (the relay serves its rooms on several
  # threads, --threads, and the transport's tests run it so).
  cmake --build "$BUILD" -j "$JOBS" --target antipodes antipodes_tests antipodes_enet_tests \
    antipodes-relay antipodes_relay_tests antipodes_websocket_tests antipodes_room_link_tests
fi
t1=$(date +%s)
if [ "$part" != game ]; then
  (cd "$BUILD" && TSAN_OPTIONS="suppressions=$REPO/tests/tsan.supp" ctest -L unit -j "$TEST_JOBS" --output-on-failure)
fi
t2=$(date +%s)
if [ "$part" != build ]; then
  bash "$REPO/scripts/tsan_game.sh" "$BUILD/antipodes"
fi
t3=$(date +%s)
echo "-- ThreadSanitizer: build $((t1 - t0)) s, unit suite $((t2 - t1)) s, game $((t3 - t2)) s"
