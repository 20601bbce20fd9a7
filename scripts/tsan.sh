#!/usr/bin/env bash
# ThreadSanitizer over the game: builds it with -DANTIPODES_SANITIZE=thread in
# BUILD_DIR (build/tsan), runs the unit suite, then plays the real binary through
# intro, menu and a match (scripts/tsan_game.sh). Reports in system libraries are
# suppressed by library (tests/tsan.supp); any other report fails the run.
#
#   scripts/tsan.sh [BUILD_DIR]
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$REPO/build/tsan}
JOBS=$(nproc 2>/dev/null || echo 2)

t0=$(date +%s)
cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DANTIPODES_SANITIZE=thread \
  -DANTIPODES_WERROR=ON -DANTIPODES_TESTS=ON -DANTIPODES_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target antipodes antipodes_tests
t1=$(date +%s)
(cd "$BUILD" && TSAN_OPTIONS="suppressions=$REPO/tests/tsan.supp" ctest -L unit -j "$JOBS" --output-on-failure)
t2=$(date +%s)
bash "$REPO/scripts/tsan_game.sh" "$BUILD/antipodes"
t3=$(date +%s)
echo "-- ThreadSanitizer: build $((t1 - t0)) s, unit suite $((t2 - t1)) s, game $((t3 - t2)) s"
