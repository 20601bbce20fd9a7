#!/usr/bin/env bash
# Every frame interval over a whole run of the game, played through by xdotool on a
# private Xvfb (Mesa's software OpenGL): the intro to its natural end, the menu,
# a two-player match with four shots, Escape back to the menu, and with
# --attract also the attract match that starts after 30 idle seconds and a click
# out of it. The game runs as bench/frame_pacing_bench (the shipped start-up and
# main loop with a recorder of frame times around the real backend), which
# prints the figures when the script ends it with SIGTERM.
#
#   scripts/measure_pacing.sh BUILD_DIR [--attract] [WxH]    (default 1024x768)
#
# ATTRACT_SECONDS=N watches the attract match for N seconds (default 12); its
# screen turns only now and then (at one computer turn in four), so the turns
# are measured over a minute or more.
#
# Sound goes to SDL's disk driver (written in real time to a scratch file), so
# the mixer does its real work.
# Needs (Debian): xvfb, xdotool, x11-utils.
set -euo pipefail

BUILD=${1:?usage: measure_pacing.sh BUILD_DIR [--attract] [WxH]}
shift
ATTRACT=0
SIZE=1024x768
for a in "$@"; do
  case $a in
    --attract) ATTRACT=1 ;;
    *x*) SIZE=$a ;;
    *) echo "unknown argument $a" >&2; exit 2 ;;
  esac
done
BENCH=$BUILD/bench/frame_pacing_bench
[ -x "$BENCH" ] || { echo "missing $BENCH (build first)" >&2; exit 1; }
W=${SIZE%x*}
H=${SIZE#*x}

TMP=$(mktemp -d "${TMPDIR:-/tmp}/measure-pacing.XXXXXX")
XVFB_PID=""
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

source "$(dirname "$0")/private_x.sh"
start_x "${W}x${H}"

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw" \
  "$BENCH" >"$TMP/out.txt" 2>"$TMP/err.txt" &
APP_PID=$!

# wait_for PATTERN SECONDS [COUNT]: until the bench has printed COUNT (default 1)
# lines that match
wait_for() {
  local i
  for i in $(seq 1 $(($2 * 20))); do
    [ "$(grep -c "$1" "$TMP/out.txt" 2>/dev/null)" -ge "${3:-1}" ] && return 0
    kill -0 "$APP_PID" 2>/dev/null || { echo "the game ended early: $(cat "$TMP/err.txt")" >&2; exit 1; }
    sleep 0.05
  done
  echo "timed out waiting for '$1'" >&2
  exit 1
}
click() {  # click SCREEN_X SCREEN_Y
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool mousedown 1
  sleep 0.08
  xdotool mouseup 1
}
# screen pixel of canvas point (X, Y) at whole-number scale, upright or turned
canvas_px() {
  local s=$(( (W < H ? W : H) / 400 )) mx my
  mx=$(( (W - 400 * s) / 2 )); my=$(( (H - 400 * s) / 2 ))
  if [ "$ROT" = 0 ]; then echo "$((mx + $1 * s)) $((my + $2 * s))"
  else echo "$((mx + (399 - $1) * s)) $((my + (399 - $2) * s))"; fi
}

echo "-- intro (left to run to its end)"
wait_for '^menu_rotation=' 15
ROT=$(sed -n 's/^menu_rotation=//p' "$TMP/out.txt")
echo "-- menu (turned $ROT degrees)"
sleep 3
echo "-- two-player match, four shots"
# shellcheck disable=SC2046
click $(canvas_px 200 292)
wait_for '^phase=match' 5
sleep 2
for _ in 1 2 3 4; do
  xdotool key space
  sleep 4
done
echo "-- Escape, back to the menu"
xdotool key Escape
wait_for '^phase=menu' 5 2
sleep 3
if [ "$ATTRACT" = 1 ]; then
  echo "-- waiting for the attract match"
  wait_for '^phase=attract' 40
  sleep "${ATTRACT_SECONDS:-12}"
  echo "-- a click, back to the menu"
  # shellcheck disable=SC2046
  click $(canvas_px 200 200)
  sleep 3
fi
kill -TERM "$APP_PID"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" = 0 ] || echo "the bench ended with status $status: $(cat "$TMP/err.txt")" >&2
echo "screen ${W}x${H}, LP_NUM_THREADS=${LP_NUM_THREADS:-unset}"
grep -v '^phase=\|^menu_rotation=' "$TMP/out.txt"
