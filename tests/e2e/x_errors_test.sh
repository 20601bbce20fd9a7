#!/usr/bin/env bash
# An X request the display refuses does not end the game. First, deterministically:
# the real backend with its window open sends requests the server must refuse
# through its own connection (tests/e2e/x_error_driver.cpp), and plays on, saying
# so once. Then as a player meets it: under openbox, F11 to a window and 400
# random window sizes at about 50 a second (Mesa's software renderer presenting into a
# window that has just shrunk is refused now and then), after which the window
# settles at 640x480 and the menu is drawn in it. About 20 s.
#
#   bash tests/e2e/x_errors_test.sh BUILD/antipodes
set -uo pipefail
GAME=${1:?usage: x_errors_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need openbox xwininfo xdotool awk
DRIVER="$(dirname "$GAME")/tests/antipodes_x_error_driver"
[ -x "$DRIVER" ] || fail "no test driver at $DRIVER (it is built with the tests)"
start_x

# --- refused requests through the game's own connection ---------------------------------
start_game "$DRIVER" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
wait_exit 30 || fail "the driver did not end within 30 s"
[ "$STOP_STATUS" = 0 ] || fail "refused requests ended the program with status $STOP_STATUS: $(tail -n 8 "$E2E_TMP/game.err")"
grep -qx 'errors counted: 6' "$E2E_TMP/game.out" || fail "six errors not counted: $(cat "$E2E_TMP/game.out")"
said=$(grep -c '^antipodes: the display refused a request' "$E2E_TMP/game.err")
[ "$said" = 1 ] || fail "the refusal was told $said times, not once: $(cat "$E2E_TMP/game.err")"
note "six refused requests: counted, told once, status 0"

# --- fast resizes under a window manager ---------------------------------------------------
WIN=""  # the game window's X id, for window_geometry and window_at (lib.sh)
window_menu() {  # the menu in its start-up colours, drawn in the window as it is now
  local rot mode
  for mode in 4 2; do
    for rot in 0 180; do
      [ "$(pixel "$1" $(window_at 175 180 $rot $mode))" = "0 0 0" ] || continue
      [ "$(pixel "$1" $(window_at 225 220 $rot $mode))" = "255 255 255" ] || continue
      return 0
    done
  done
  return 1
}
after_shot() { window_geometry; }
start_wm openbox
start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
wait_window
WIN=$(xdotool search --pid "$GAME_PID" | head -n 1)
key Escape  # the intro cut short
seen_within 15 "the menu" window_menu now
key F11
seen_within 10 "a window after F11" eval '[ "$WW" -lt "$E2E_W" ] && window_menu now'
# One xdotool for all the sizes, about 50 a second: a program started for each
# would manage half that.
RANDOM=18
chain=()
for _ in $(seq 400); do
  chain+=(windowsize "$WIN" $((100 + RANDOM % 1000)) $((100 + RANDOM % 900)) sleep 0.02)
done
t0=$(now_ms)
xdotool "${chain[@]}" 2>/dev/null
sizes="400 sizes in $(($(now_ms) - t0)) ms"
game_alive || fail "the game ended during the resizes: $(tail -n 8 "$E2E_TMP/game.err")"
xdotool windowsize "$WIN" 640 480
seen_within 15 "the menu in the window settled at 640x480" eval '[ "$WW" = 640 ] && [ "$WH" = 480 ] && window_menu now'
note "$sizes, then the menu at 640x480; refusals told: $(grep -c 'refused a request' "$E2E_TMP/game.err")"
stop_game 5
[ "$STOP_STATUS" = 0 ] || fail "SIGTERM after the resizes gave exit status $STOP_STATUS"
