#!/usr/bin/env bash
# The screen's turn, the game beside its yardstick under the same load: the
# game's whole run with an attract match (scripts/measure_pacing.sh --attract,
# whose phases ending in "+turn" are the turning frames) and, at the same time on
# a private X server of its own and the same size, bench/bare_turn_bench (a bare
# program drawing a turning playfield-sized square every frame). Gaps that both
# show at once are the machine's; gaps only the game shows are the game's.
#
#   scripts/measure_turn.sh BUILD_DIR [WxH]     (default 1920x1080)
#
# ATTRACT_SECONDS (default 60) is how long the attract match is watched; the
# yardstick runs from the game's start to its end. LP_NUM_THREADS, if set, is
# passed to both; unset, the game chooses its rasteriser threads and the
# yardstick is given the same number (one per 2.1 million pixels, at most four).
# Needs what measure_pacing.sh needs.
set -euo pipefail

BUILD=${1:?usage: measure_turn.sh BUILD_DIR [WxH]}
SIZE=${2:-1920x1080}
BARE=${BARE:-$BUILD/bench/bare_turn_bench}
[ -x "$BARE" ] || { echo "missing $BARE (build first)" >&2; exit 1; }
W=${SIZE%x*}
H=${SIZE#*x}
export ATTRACT_SECONDS=${ATTRACT_SECONDS:-60}

TMP=$(mktemp -d "${TMPDIR:-/tmp}/measure-turn.XXXXXX")
BARE_PID=""
cleanup() {
  [ -n "$BARE_PID" ] && kill -KILL "$BARE_PID" 2>/dev/null
  stop_x
  rm -rf "$TMP"
}
trap cleanup EXIT
source "$(dirname "$0")/private_x.sh"
start_x "${W}x${H}"

threads=${LP_NUM_THREADS:-$(( (W * H + 2099999) / 2100000 ))}
[ "$threads" -gt 4 ] && [ -z "${LP_NUM_THREADS:-}" ] && threads=4
SDL_VIDEODRIVER=x11 LP_NUM_THREADS=$threads "$BARE" >"$TMP/bare.txt" 2>&1 &
BARE_PID=$!

"$(dirname "$0")/measure_pacing.sh" "$BUILD" --attract "$SIZE" >"$TMP/game.txt" 2>&1 || true

kill -TERM "$BARE_PID"
wait "$BARE_PID" || true
BARE_PID=""
echo "== the game (LP_NUM_THREADS=${LP_NUM_THREADS:-its own choice}), turning phases and the longest intervals"
sed -n '/^screen /p; /^longest interval/p; /^intervals over/p' "$TMP/game.txt"
sed -n '/^by phase/,/^  (cpu/p' "$TMP/game.txt" | grep -E 'phase  |\+turn' || true
sed -n '/^the ten longest/,/^$/p' "$TMP/game.txt"
echo "== beside it, the yardstick (LP_NUM_THREADS=$threads)"
cat "$TMP/bare.txt"
