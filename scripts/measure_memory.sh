#!/usr/bin/env bash
# Memory of the shipped game over a run through the intro, the menu and a
# two-player match with four shots (driven by xdotool on a private Xvfb): the
# peak resident size of a plain run, and under heaptrack the heap, split into
# what the game's own code holds (pixel buffers, decoded sounds, the frame's
# drawing list...) and what the libraries hold (Mesa and LLVM, SDL, X11, the
# mixer), at the moment of the process's peak (by then the music is decoded and
# a match has loaded its images: everything the game holds for good).
#
#   scripts/measure_memory.sh BUILD_DIR      (KEEP_DATA=1 keeps heaptrack's data file)
#
# An allocation counts as the game's own when the code nearest to it, leaving out
# the allocator and the standard library, is the game's (the platform layer
# included); what a library allocates on the game's behalf (a texture's copy in
# the driver, the decoder's work space) counts as the library's.
# Needs (Debian): xvfb, xdotool, imagemagick, heaptrack, python3.
set -euo pipefail

BUILD=${1:?usage: measure_memory.sh BUILD_DIR}
GAME=$(readlink -f "$BUILD/antipodes")
[ -x "$GAME" ] || { echo "missing $GAME (build first)" >&2; exit 1; }
W=1024
H=768

TMP=$(mktemp -d "${TMPDIR:-/tmp}/measure-memory.XXXXXX")
XVFB_PID=""
RUN_PID=""
cleanup() {
  [ -n "$RUN_PID" ] && kill -KILL "$RUN_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  if [ -n "${KEEP_DATA:-}" ]; then echo "data kept in $TMP" >&2; else rm -rf "$TMP"; fi
}
trap cleanup EXIT

source "$(dirname "$0")/private_x.sh"
start_x "${W}x${H}"

click() {
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool mousedown 1
  sleep 0.08
  xdotool mouseup 1
}
# await SECONDS WHAT CMD [ARG...]: until CMD succeeds; gives up at the deadline.
await() {
  local secs=$1 what=$2
  shift 2
  poll "$secs" "$@" || { echo "no $what within $secs s" >&2; exit 1; }
}
MX=$(((W - 400) / 2))
MY=$(((H - 400) / 2))
# screen pixel of canvas point (X, Y) at scale 1, upright or turned ($ROT)
canvas_pixel() {
  if [ "$ROT" = 0 ]; then screen_pixel $((MX + $1)) $((MY + $2)); else screen_pixel $((MX + 399 - $1)) $((MY + 399 - $2)); fi
}
# The menu, faded in: its head-up figure black at canvas (175, 180), the head-down
# one white at (225, 220), upright or upside down; sets ROT.
menu_shown() {
  for ROT in 0 180; do
    [ "$(canvas_pixel 175 180)" = "0 0 0" ] && [ "$(canvas_pixel 225 220)" = "255 255 255" ] && return 0
  done
  return 1
}
sky_is() { [ "$(canvas_pixel 200 50)" = "$1" ]; }

# play [WRAPPER...]: one driven run of the game; sets GAME_PID to the game's
# process (under a wrapper, the wrapper's child) and leaves its peak resident
# size in $TMP/hwm just before it is asked to quit
play() {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw" \
    "$@" "$GAME" >"$TMP/run.out" 2>&1 &
  RUN_PID=$!
  local win="" i
  for i in $(seq 1 400); do
    win=$(xdotool search --name '^Antipodes$' 2>/dev/null | head -n1) && [ -n "$win" ] && break
    kill -0 "$RUN_PID" 2>/dev/null || { echo "the game ended early: $(cat "$TMP/run.out")" >&2; exit 1; }
    sleep 0.05
  done
  [ -n "$win" ] || { echo "no game window" >&2; exit 1; }
  GAME_PID=$(xdotool getwindowpid "$win")
  # The intro runs to its end, the menu fades in, upright or turned.
  await 60 "faded-in menu" menu_shown
  local px py
  if [ "$ROT" = 0 ]; then px=$((MX + 200)); py=$((MY + 292)); else px=$((MX + 399 - 200)); py=$((MY + 399 - 292)); fi
  click "$px" "$py"  # the two-player plate
  await 30 "two-player match (a white sky)" sky_is "255 255 255"
  for _ in 1 2 3 4; do
    xdotool key space
    sleep 4
  done
  xdotool key Escape
  await 30 "menu after Escape" sky_is "127 127 127"
  grep VmHWM "/proc/$GAME_PID/status" | awk '{print $2}' >"$TMP/hwm"
  kill -TERM "$GAME_PID"
  wait "$RUN_PID" || true
  RUN_PID=""
}

echo "-- a plain run" >&2
play
hwm=$(cat "$TMP/hwm")
echo "-- a run under heaptrack" >&2
play heaptrack -o "$TMP/heap"
data=$(find "$TMP" -maxdepth 1 -name 'heap*' \( -name '*.zst' -o -name '*.gz' \) | head -n1)
[ -n "$data" ] || { echo "heaptrack wrote nothing: $(cat "$TMP/run.out")" >&2; exit 1; }
heaptrack_print -f "$data" --print-peaks=0 --print-allocators=0 --print-temporary=0 --print-leaks=0 \
  --flamegraph-cost-type peak -F "$TMP/peak.txt" >"$TMP/summary.txt" 2>/dev/null

echo "peak resident size, plain run (VmHWM): $((hwm / 1024)).$(((hwm % 1024) * 10 / 1024)) MiB"
grep -E '^peak heap memory consumption|^peak RSS' "$TMP/summary.txt" | sed 's/^/heaptrack: /'
python3 - "$TMP/peak.txt" <<'EOF'
import collections, re, sys

# What was held at the process's peak, by the code that asked for it: the frame
# nearest the allocation that is not the allocator or the standard library.
ALLOCATOR = re.compile(r'^(malloc|calloc|realloc|operator new|std::|__gnu_cxx|void std::|__libc|_int_|'
                       r'posix_memalign|aligned_alloc|memalign|__GI___strdup|strdup)')
GAME = re.compile(r'^(platform::|T[A-Z]\w*::|\(anonymous namespace\)::(StartMatch|MenuClick|MusicStep)|'
                  r'(main|RunGame|Startup|MainLoopPass|MenuLogic|DrawMenu|RunIntro|InitGame|DrawHelp|'
                  r'DoScreen|PollMouse|SwitchColor|StartFlip|RegisterEmbeddedFiles)\()')
held = collections.Counter()
for line in open(sys.argv[1], encoding='utf-8', errors='replace'):
    stack, _, cost = line.rstrip('\n').rpartition(' ')
    frames = [f for f in stack.split(';') if f]
    site = next((f for f in reversed(frames) if not ALLOCATOR.match(f)), '?')
    held[site] += int(cost)
mib = lambda b: b / 1048576
game = {k: v for k, v in held.items() if GAME.match(k)}
own = sum(game.values())
total = sum(held.values())
print(f"heap at the process's peak: {mib(total):.2f} MiB; of it the game's own code: {mib(own):.2f} MiB "
      f"(goal: under 16 MiB: {'met' if own < 16 * 1048576 else 'MISSED'}); the libraries (Mesa, LLVM, SDL, "
      f"X11, the mixer): {mib(total - own):.2f} MiB")
print("the game's holdings at that moment, by the code that allocated them:")
for site, size in sorted(game.items(), key=lambda kv: -kv[1])[:8]:
    print(f"  {mib(size):7.3f} MiB  {site[:100]}")
EOF
