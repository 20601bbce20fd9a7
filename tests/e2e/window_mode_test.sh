#!/usr/bin/env bash
# The game's window: with no window manager, a size change the game did not ask
# for re-maps the canvas; under a window manager (openbox, started here) F11 gives
# a square window of 800 (or the largest square that fits), the canvas follows a
# resize to 640x480 in both scaling modes, a click on a menu plate still lands,
# and F11 again covers the whole display.
set -uo pipefail
GAME=${1:?usage: window_mode_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need openbox xprop xwininfo cmp
start_x

# --- the window's place and the canvas inside it ----------------------------------------
WIN=""  # the game window's X id, for window_geometry and window_at (lib.sh)
# window_menu NAME -> "ROT MODE": the menu as drawn in the window now (the start-up
# colours: figures in black and white on grey).
window_menu() {
  local rot mode
  for mode in 4 2; do
    for rot in 0 180; do
      [ "$(pixel "$1" $(window_at 175 180 $rot $mode))" = "0 0 0" ] || continue
      [ "$(pixel "$1" $(window_at 225 220 $rot $mode))" = "255 255 255" ] || continue
      [ "$(pixel "$1" $(window_at 175 245 $rot $mode))" = "255 255 255" ] || continue
      [ "$(pixel "$1" $(window_at 225 155 $rot $mode))" = "0 0 0" ] || continue
      echo "$rot $mode"
      return 0
    done
  done
  return 1
}
after_shot() { window_geometry; }  # each photograph also reads the window's place
sized() { [ "$WW" = "$1" ] && [ "$WH" = "$2" ]; }
start() {
  start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
  wait_window
  WIN=$(xdotool search --pid "$GAME_PID" | head -n 1)
  key Escape  # the intro cut short
  seen_within 10 "the menu" window_menu now
}

# --- no window manager: a resize from outside --------------------------------------------
start
xdotool windowsize "$WIN" 640 480
seen_within 10 "the canvas following a resize from outside to 640x480" eval 'sized 640 480 && window_menu now'
note "no window manager: resized from outside to ${WW}x${WH}, the menu is drawn centred in it ($(window_menu now))"
stop_game 2
[ "$STOP_STATUS" = 0 ] || fail "SIGTERM gave exit status $STOP_STATUS"

# --- under a window manager ---------------------------------------------------------------
start_wm openbox
start
window_geometry
sized "$E2E_W" "$E2E_H" || fail "the game does not start full screen (${WW}x${WH})"

# The largest square that fits 1024x768 with openbox's frame round it: the title
# bar and the borders come off the 768.
framed_square() {
  [ "$WW" = "$WH" ] && [ "$WW" -lt "$E2E_H" ] && [ "$WW" -gt $((E2E_H - 60)) ] &&
    [ "$WY" -gt 0 ] && [ $((WY + WH)) -le "$E2E_H" ] && [ "$WX" -gt 0 ] && [ $((WX + WW)) -le "$E2E_W" ]
}
key F11
seen_within 10 "a square window that fits 1024x768 with its frame, after F11" eval 'framed_square && window_menu now'
note "F11: a window of ${WW}x${WH} at $WX,$WY, the menu in it ($(window_menu now))"

xdotool windowsize "$WIN" 640 480
seen_within 10 "the canvas following the resize to 640x480" eval 'sized 640 480 && window_menu now'
read -r ROT MODE < <(window_menu now)
note "resized to ${WW}x${WH}: menu at rotation $ROT, mode $MODE"
# The exact fit (mode 2) fills the window's height: 1.2 times the whole-number
# scale here, so the figures cover 1.44 times the pixels, still centred.
black() { count_colour now "$WX" "$WY" $((WX + WW - 1)) $((WY + WH - 1)) "0 0 0"; }
menu_rot() { window_menu now | awk '{print $1}'; }
B4=$(black)
larger() { [ $(($(black) * 100)) -gt $((B4 * 130)) ] && [ "$(menu_rot)" = "$ROT" ]; }
key f
seen_within 10 "the other scaling mode mapped onto the resized window" larger
note "the exact fit in the resized window: $(black) black pixels of the figures, $B4 at the whole-number scale"
key f
seen_within 10 "the first scaling mode back" eval '[ "$(black)" = "$B4" ] && window_menu now'

# A click on the two-player plate starts a match.
shows_match_in_window() {
  local p
  for p in "30 200" "370 200" "200 30" "200 370"; do
    [ "$(pixel now $(window_at $p "$ROT" "$MODE"))" != "127 127 127" ] && return 0
  done
  return 1
}
click $(window_at 200 292 "$ROT" "$MODE")
seen_within 10 "a match started by a click on the two-player plate in the resized window" shows_match_in_window
note "a click on the two-player plate started a match"
key Escape
seen_within 10 "the menu after Escape" window_menu now

key F11
seen_within 10 "full screen over the whole display after F11 again" eval 'sized $E2E_W $E2E_H && [ "$WX" = 0 ] && [ "$WY" = 0 ] && menu_view now'
for p in "0 0" "$((E2E_W - 1)) 0" "0 $((E2E_H - 1))" "$((E2E_W - 1)) $((E2E_H - 1))"; do
  [ "$(pixel now $p)" = "127 127 127" ] || fail "full screen again does not cover the corner $p ($(pixel now $p))"
done
note "F11 again: full screen ${WW}x${WH} at $WX,$WY, the menu as at start ($(menu_view now))"

stop_game 2
[ "$STOP_STATUS" = 0 ] || fail "SIGTERM gave exit status $STOP_STATUS"
grep -i -E 'error|sanitizer' "$E2E_TMP/game.err" && fail "the game reported errors"
echo "PASS"
