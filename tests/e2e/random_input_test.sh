#!/usr/bin/env bash
# About a minute of random clicks, drags and keys on the real game built with
# AddressSanitizer and UndefinedBehaviorSanitizer, in the intro, the menu and the
# matches started from its plates: no crash, no hang, no sanitizer report. The
# sanitizer build is made next to the build under test, in BUILD/asan. Longer runs,
# which also reach attract mode: scripts/random_input.sh SECONDS.
#
#   bash tests/e2e/random_input_test.sh BUILD/antipodes
set -u
GAME=${1:?usage: random_input_test.sh path/to/antipodes}
HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)
source "$HERE/lib.sh"
need cmake
ASAN_DIR="$(cd "$(dirname "$GAME")" && pwd)/asan"
note "building the sanitizer build in $ASAN_DIR"
t0=$(date +%s)
build_sanitized "$REPO" "$ASAN_DIR"
note "sanitizer build ready after $(($(date +%s) - t0)) s"
bash "$REPO/scripts/random_input.sh" "${RANDOM_INPUT_SECONDS:-60}" "$ASAN_DIR/antipodes"
