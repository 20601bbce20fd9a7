#!/usr/bin/env bash
# CPU use of the shipped game (all its threads, in % of one core) in the still
# menu and during an attract match, beside a bare SDL2 program that clears the
# screen and draws one 400 x 400 square every frame (bench/bare_square_bench),
# on a private Xvfb at each screen size with Mesa's software OpenGL. Prints a
# table, and for the game the share of each kind of thread (the main thread,
# the software renderer's rasteriser threads, the audio mixer).
#
#   scripts/measure_cpu.sh BUILD_DIR [SECONDS] [WxH ...]
#       (defaults: 10 s per figure; 1024x768 and 1440x900)
#   ATTRACT_SECONDS=N measures the attract match over N seconds instead (an
#   attract match mixes aiming, shots and 90-frame flips unevenly: a minute or
#   more gives a steadier figure).
#
# The game runs untouched and unaided: the still menu is measured once it shows
# fully faded in (about 6 s after the window appears), the attract match
# once it shows (it starts after 30 idle seconds in the menu). The bare square is
# measured from 3 s after its window appears, once its first frame shows. Sound goes to
# SDL's disk driver, which takes it at the real rate, so mixing costs what it
# costs. Set LP_NUM_THREADS to see the software renderer with fewer threads.
# Needs (Debian): xvfb, xdotool, imagemagick.
set -euo pipefail

BUILD=${1:?usage: measure_cpu.sh BUILD_DIR [SECONDS] [WxH ...]}
SECS=${2:-10}
ATTRACT_SECS=${ATTRACT_SECONDS:-$SECS}
shift $(($# >= 2 ? 2 : 1))
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1024x768 1440x900)
GAME=$BUILD/antipodes
SQUARE=$BUILD/bench/bare_square_bench
for f in "$GAME" "$SQUARE"; do [ -x "$f" ] || { echo "missing $f (build first)" >&2; exit 1; }; done
[ "$SECS" -le 20 ] || { echo "at most 20 s per figure (the menu turns into attract mode)" >&2; exit 2; }

TMP=$(mktemp -d "${TMPDIR:-/tmp}/measure-cpu.XXXXXX")
XVFB_PID=""
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
TCK=$(getconf CLK_TCK)

source "$(dirname "$0")/private_x.sh"

start_app() {  # start_app PROGRAM: runs it and waits for its window
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw" "$1" >"$TMP/app.out" 2>&1 &
  APP_PID=$!
  local i
  for i in $(seq 1 200); do
    xdotool search --pid "$APP_PID" >/dev/null 2>&1 && { T0=$(date +%s.%N); return 0; }
    kill -0 "$APP_PID" 2>/dev/null || { echo "$1 ended early: $(cat "$TMP/app.out")" >&2; exit 1; }
    sleep 0.05
  done
  echo "no window from $1" >&2
  exit 1
}
stop_app() {
  kill -TERM "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}
at() {  # at SECONDS: sleeps until that long after the window appeared
  local d
  d=$(awk -v t="$1" -v a="$T0" -v b="$(date +%s.%N)" 'BEGIN { d = t - (b - a); print (d > 0 ? d : 0) }')
  sleep "$d"
}
# await SECONDS WHAT CMD [ARG...]: until CMD succeeds; gives up at the deadline.
await() {
  local secs=$1 what=$2
  shift 2
  poll "$secs" "$@" || { echo "no $what within $secs s" >&2; exit 1; }
}
# Where canvas point (X, Y) shows at the whole-number scale the game starts in,
# upright (ROT 0) or upside down (ROT 180): sets PX PY.
canvas_at() {
  local w=${SIZE%x*} h=${SIZE#*x} s mx my x=$1 y=$2
  s=$(((w < h ? w : h) / 400))
  [ "$s" -ge 1 ] || s=1
  mx=$(((w / s - 400) / 2)) my=$(((h / s - 400) / 2))
  [ "$3" = 0 ] || { x=$((399 - x)); y=$((399 - y)); }
  PX=$(((x + mx) * s)) PY=$(((y + my) * s))
}
canvas_pixel() { canvas_at "$@"; screen_pixel "$PX" "$PY"; }
# The menu, faded in: its head-up figure black at canvas (175, 180), the head-down one
# white at (225, 220), upright or upside down; sets ROT.
menu_shown() {
  for ROT in 0 180; do
    [ "$(canvas_pixel 175 180 $ROT)" = "0 0 0" ] && [ "$(canvas_pixel 225 220 $ROT)" = "255 255 255" ] && return 0
  done
  return 1
}
# A match: the terrain where the menu has its grey background.
match_shown() { [ "$(canvas_pixel 200 50 "$ROT")" != "127 127 127" ]; }
first_frame() { [ "$(screen_pixel $((${SIZE%x*} / 2)) $((${SIZE#*x} / 2)))" != "0 0 0" ]; }
# per-thread ticks of the app, "NAME TICKS" a line; thread names with digits
# folded together (llvmpipe-0 .. llvmpipe-15 are one kind)
threads() {
  local t
  for t in /proc/"$APP_PID"/task/*; do
    sed 's/^[0-9]* (\(.*\)) [A-Z] \(.*\)$/\1 \2/' "$t/stat" 2>/dev/null |
      awk '{ n = $1; gsub(/[-:]?[0-9]+$/, "", n); print n, $12 + $13 }'
  done | awk '{ s[$1] += $2 } END { for (n in s) print n, s[n] }' | sort
}
# cpu LABEL [SECONDS]: % of one core over SECS (or SECONDS), all threads; the
# breakdown goes to LABEL.threads
cpu() {
  local a b t0 t1 secs=${2:-$SECS}
  threads >"$TMP/th0"
  a=$(sed 's/^.*) //' "/proc/$APP_PID/stat" | awk '{ print $12 + $13 }'); t0=$(date +%s.%N)
  sleep "$secs"
  b=$(sed 's/^.*) //' "/proc/$APP_PID/stat" | awk '{ print $12 + $13 }'); t1=$(date +%s.%N)
  threads >"$TMP/th1"
  join -a 2 -e 0 -o 0,1.2,2.2 "$TMP/th0" "$TMP/th1" |
    awk -v k="$TCK" -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
      '{ d = $3 - $2; if (d > 0) printf "%s=%.1f ", $1, 100 * d / k / s }' >"$TMP/$1.threads"
  awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v k="$TCK" 'BEGIN { printf "%.1f", 100 * (b - a) / k / (t1 - t0) }'
}

ROWS=()
for size in "${SIZES[@]}"; do
  start_x "$size"
  echo "-- $size: bare square" >&2
  SIZE=$size
  start_app "$SQUARE"
  await 30 "first frame of the bare square" first_frame
  at 3
  sq=$(cpu square)
  stop_app
  echo "-- $size: the game, still menu" >&2
  start_app "$GAME"
  await 30 "faded-in menu" menu_shown
  menu=$(cpu menu)
  echo "-- $size: the game, attract match" >&2
  await 90 "attract match" match_shown
  attract=$(cpu attract "$ATTRACT_SECS")
  stop_app
  stop_x
  ROWS+=("$size $sq $menu $attract")
  echo "   threads, square:  $(cat "$TMP/square.threads")" >&2
  echo "   threads, menu:    $(cat "$TMP/menu.threads")" >&2
  echo "   threads, attract: $(cat "$TMP/attract.threads")" >&2
done

echo "CPU in % of one core over $SECS s (attract $ATTRACT_SECS s), all threads; LP_NUM_THREADS=${LP_NUM_THREADS:-unset}; goals: menu < square/10, attract < square/3"
printf "%-10s %10s %10s %10s %12s %12s\n" screen square menu attract menu/square attract/square
for row in "${ROWS[@]}"; do
  read -r size sq menu attract <<<"$row"
  awk -v z="$size" -v s="$sq" -v m="$menu" -v a="$attract" 'BEGIN {
    printf "%-10s %9.1f%% %9.1f%% %9.1f%% %11.3f%s %11.3f%s\n", z, s, m, a,
      m / s, (m < s / 10 ? " " : "!"), a / s, (a < s / 3 ? " " : "!") }'
done
