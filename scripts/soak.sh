#!/usr/bin/env bash
# The headless soak under AddressSanitizer and UndefinedBehaviorSanitizer: 10,000
# computer-against-computer matches with random seeds (and a tenth as many with a
# random player on the human teams), every frame checked against the rules of
# tests/unit/match_invariants.h, every worker's memory checked for leaks at its exit.
#
#   scripts/soak.sh [MATCHES] [BUILD_DIR]
#
# BUILD_DIR (build/asan-soak) is configured with -DANTIPODES_SANITIZE=address if it is not
# yet; SOAK_JOBS worker processes (one per core), SOAK_SEED to repeat a run. Prints
# the figures and a PASS or FAIL line.
set -u
REPO=$(cd "$(dirname "$0")/.." && pwd)
MATCHES=${1:-10000}
BUILD=${2:-$REPO/build/asan-soak}
JOBS=${SOAK_JOBS:-$(nproc 2>/dev/null || echo 2)}
LOG=$(mktemp "${TMPDIR:-/tmp}/antipodes-soak.XXXXXX")
trap 'rm -f "$LOG"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  echo "-- configuring the sanitizer build in $BUILD"
  cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DANTIPODES_SANITIZE=address -DANTIPODES_TESTS=OFF \
    -DANTIPODES_BENCHMARKS=ON >"$LOG" 2>&1 || fail "configuring failed: $(tail -n 20 "$LOG")"
fi
grep -q -i -E '^ANTIPODES_SANITIZE:[A-Z]+=(address|on)$' "$BUILD/CMakeCache.txt" || fail "$BUILD is not a sanitizer build"
echo "-- building soak_bench"
cmake --build "$BUILD" -j "$JOBS" --target soak_bench >"$LOG" 2>&1 || fail "the build failed: $(tail -n 20 "$LOG")"

args=("$MATCHES" --jobs "$JOBS")
[ -n "${SOAK_SEED:-}" ] && args+=(--seed "$SOAK_SEED")
echo "-- soak_bench ${args[*]}"
t0=$(date +%s)
status=0
ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$BUILD/bench/soak_bench" "${args[@]}" 2>"$LOG" || status=$?
elapsed=$(($(date +%s) - t0))
if grep -q -E 'runtime error|ERROR: (Address|Leak)Sanitizer' "$LOG"; then
  grep -m 20 -E -A 12 'runtime error|ERROR: (Address|Leak)Sanitizer' "$LOG"
  fail "sanitizer report after $elapsed s"
fi
[ -s "$LOG" ] && { echo "-- stderr:"; tail -n 20 "$LOG"; }
[ "$status" -eq 0 ] || fail "soak_bench ended with status $status after $elapsed s"
echo "PASS: $MATCHES matches under the sanitizers in $elapsed s"
