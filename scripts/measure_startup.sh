#!/usr/bin/env bash
# Start-up time of the game beside the bare SDL2 program that opens the same
# window and context (bench/bare_window_bench): from exec to the first frame on
# the screen, on a private Xvfb with Mesa's software OpenGL. Prints every run and
# the medians; also for the bare program drawing one textured quad through a
# shader (--textured), which shows what the driver charges any program for its
# first shaded picture.
#
#   scripts/measure_startup.sh BUILD_DIR [RUNS] [WxH]     (defaults: 15 runs, 1024x768)
#
# How a run is timed: a small X client, connected before the program starts,
# reads the screen's centre pixel about every half millisecond and notes the
# moment it first stops being black (both programs clear to grey, the game's intro
# starts on grey). The launcher notes the wall clock just before it execs the
# program. Both clocks are CLOCK_REALTIME, read on the same machine. The runs of
# the two programs alternate, so a slow phase of the machine hurts both alike.
# Needs (Debian): xvfb, libx11-dev, a C compiler.
set -euo pipefail

BUILD=${1:?usage: measure_startup.sh BUILD_DIR [RUNS] [WxH]}
RUNS=${2:-15}
SIZE=${3:-1024x768}
GAME=$BUILD/antipodes
BARE=$BUILD/bench/bare_window_bench
for f in "$GAME" "$BARE"; do [ -x "$f" ] || { echo "missing $f (build first)" >&2; exit 1; }; done
W=${SIZE%x*}
H=${SIZE#*x}

TMP=$(mktemp -d "${TMPDIR:-/tmp}/measure-startup.XXXXXX")
XVFB_PID=""
APP_PID=""
WATCH_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
  [ -n "$WATCH_PID" ] && kill -KILL "$WATCH_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

# --- the watcher: first non-black centre pixel, to the microsecond ---------------
cat >"$TMP/watch.c" <<'EOF'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
/* watch X Y: waits until pixel (X, Y) of the root window is black, prints
   "ready", then waits until it is not and prints the wall clock of that moment
   in seconds. Exits 1 after 20 s without a change. */
static unsigned long px(Display *d, Window r, int x, int y) {
  XImage *i = XGetImage(d, r, x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long v = i ? XGetPixel(i, 0, 0) & 0xFFFFFFul : 0;
  if (i) XDestroyImage(i);
  return v;
}
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (double)t.tv_sec + t.tv_nsec / 1e9;
}
int main(int argc, char **argv) {
  if (argc != 3) return 2;
  Display *d = XOpenDisplay(NULL);
  if (!d) return 2;
  Window r = DefaultRootWindow(d);
  int x = atoi(argv[1]), y = atoi(argv[2]);
  struct timespec nap = {0, 500000};
  double limit = now() + 20.0;
  while (px(d, r, x, y) != 0) {
    if (now() > limit) return 1;
    nanosleep(&nap, NULL);
  }
  printf("ready\n");
  fflush(stdout);
  limit = now() + 20.0;
  for (;;) {
    unsigned long v = px(d, r, x, y);
    double t = now();
    if (v != 0) {
      printf("%.6f %06lx\n", t, v);
      return 0;
    }
    if (t > limit) return 1;
    nanosleep(&nap, NULL);
  }
}
EOF
cc -O2 -o "$TMP/watch" "$TMP/watch.c" -lX11

# --- a private X server -----------------------------------------------------------
source "$(dirname "$0")/private_x.sh"
start_x "${W}x${H}"

# one_run PROGRAM: prints the seconds from exec to the first frame
one_run() {  # one_run PROGRAM [ARG...]
  local prog=$1 t0 t1 i
  "$TMP/watch" $((W / 2)) $((H / 2)) >"$TMP/watch.out" &
  WATCH_PID=$!
  for i in $(seq 1 400); do grep -q ready "$TMP/watch.out" 2>/dev/null && break; sleep 0.01; done
  grep -q ready "$TMP/watch.out" || { echo "the screen did not go black" >&2; exit 1; }
  rm -f "$TMP/t0"
  # bash's own clock, read without a fork, just before the exec
  env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    bash -c 'echo "$EPOCHREALTIME" >"$0"; exec "$@"' "$TMP/t0" "$@" >"$TMP/app.out" 2>&1 &
  APP_PID=$!
  wait "$WATCH_PID" || { echo "no frame from $prog" >&2; exit 1; }
  WATCH_PID=""
  kill -TERM "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  t0=$(cat "$TMP/t0")
  t1=$(awk 'NR == 2 {print $1}' "$TMP/watch.out")
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of each to warm the page cache and the driver's shader cache alike.
one_run "$BARE" >/dev/null
one_run "$BARE" --textured >/dev/null
one_run "$GAME" >/dev/null
: >"$TMP/bare.txt"
: >"$TMP/textured.txt"
: >"$TMP/game.txt"
echo "run  bare_s   textured_s  game_s"
for i in $(seq 1 "$RUNS"); do
  b=$(one_run "$BARE")
  x=$(one_run "$BARE" --textured)
  g=$(one_run "$GAME")
  echo "$b" >>"$TMP/bare.txt"
  echo "$x" >>"$TMP/textured.txt"
  echo "$g" >>"$TMP/game.txt"
  printf "%3d  %.4f  %.4f      %.4f\n" "$i" "$b" "$x" "$g"
done
mb=$(median <"$TMP/bare.txt")
mx=$(median <"$TMP/textured.txt")
mg=$(median <"$TMP/game.txt")
echo "screen ${W}x${H}, $RUNS runs each, LP_NUM_THREADS=${LP_NUM_THREADS:-unset}"
awk -v b="$mb" -v x="$mx" -v g="$mg" 'BEGIN {
  printf "median exec to first frame: bare %.1f ms, game %.1f ms, game/bare %.3f (%+.1f%%)\n",
         b * 1000, g * 1000, g / b, (g / b - 1) * 100
  printf "the bare program drawing one textured quad with a shader: %.1f ms (%+.1f%% of bare); game/that %.3f (%+.1f%%)\n",
         x * 1000, (x / b - 1) * 100, g / x, (g / x - 1) * 100 }'
