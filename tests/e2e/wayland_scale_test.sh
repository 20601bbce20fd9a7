#!/usr/bin/env bash
# The game on a high-density screen: a Wayland compositor (weston on its X11
# backend) whose output has scale 2, on a private 1600x1200 X server. The game
# must draw into the 1600x1200 physical pixels at the whole-number scale they
# allow (3: the canvas is 1200 pixels square, centred), not at the 800x600 of the
# compositor's logical units, and a click, which arrives in logical units, must
# land on the plate under it. Skips (status 77) where weston is not installed.
#
# weston's --width and --height are logical: with --scale=2 its X window is twice
# that size, so the output is 800x600 to fill the 1600x1200 screen.
set -uo pipefail
GAME=${1:?usage: wayland_scale_test.sh path/to/antipodes}
if ! command -v weston >/dev/null 2>&1; then
  echo "SKIP: weston is not installed (Debian package weston; ./build.sh test installs it)"
  exit 77
fi
E2E_W=1600
E2E_H=1200
source "$(dirname "$0")/lib.sh"
need od awk xwininfo
start_x

RUNTIME="$E2E_TMP/runtime"
mkdir -m 700 "$RUNTIME"
SOCKET=antipodes-scale
WESTON_PID=""
stop_weston() {
  local status=$?
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  GAME_PID=""
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null
  cleanup "$status"
}
trap stop_weston EXIT
XDG_RUNTIME_DIR="$RUNTIME" weston --backend=x11-backend.so --width=800 --height=600 --scale=2 \
  --socket="$SOCKET" --idle-time=0 >"$E2E_TMP/weston.log" 2>&1 &
WESTON_PID=$!
up() { [ -S "$RUNTIME/$SOCKET" ] && xwininfo -root -tree 2>/dev/null | grep -q "Weston Compositor"; }
for i in $(seq 1 100); do
  up && break
  kill -0 "$WESTON_PID" 2>/dev/null || break
  sleep 0.1
done
up || fail "weston did not start: $(tail -n 5 "$E2E_TMP/weston.log")"
note "weston: output scale 2, its window $(xwininfo -root -tree | grep -o 'Weston Compositor") *[0-9]*x[0-9]*' | awk '{print $NF}')"

start_game "$GAME" SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY="$SOCKET"
# weston draws its pointer into its picture, over the top-left corner where the
# shared helpers read the clear colour: read it at the middle of the left edge,
# in the margin beside the canvas.
bg_colour() { pixel "$1" 2 $((E2E_H / 2)); }
drawn() { [ "$(bg_colour now)" = "127 127 127" ]; }
seen_within 20 "the first picture of the game" drawn
key Escape  # the intro cut short
# menu_view finds the menu where the mapping of a 1600x1200 screen puts it: whole
# scale 3, 66 canvas units of margin on the left and right, none above and below.
seen_within 15 "the menu centred at the physical scale 3" menu_view now
read -r ROT MODE < <(menu_view now)
[ "$MODE" = 4 ] || fail "the menu is drawn in mode $MODE, not at the whole-number scale"
black=$(count_colour now 0 0 $((E2E_W - 1)) $((E2E_H - 1)) "0 0 0")
note "menu at rotation $ROT, centred at scale 3 in physical pixels ($black pure black pixels of the figures)"

p=$(canvas_at 200 292 "$ROT" 4)
click ${p% *} ${p#* }
match() { shows_match now; }
seen_within 10 "a match started by a click on the two-player plate (screen $p)" match
note "a click at $p on the two-player plate started a match"

stop_game 2
[ "$STOP_STATUS" = 0 ] || fail "SIGTERM gave exit status $STOP_STATUS"
echo "PASS"
