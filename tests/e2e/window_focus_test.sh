#!/usr/bin/env bash
# The real game's window hidden and shown again must have the keyboard back:
#  - no window manager: the window is unmapped and mapped again (X then gives the
#    focus to no window at all); a digit key must still change the menu's colours;
#  - under openbox: the window is minimised and restored, several times over with a
#    new game each time (a lost key showed once in four tries); the first Escape in
#    the menu must end the game.
# In both, the key is only pressed once the game shows its menu again and holds the
# keyboard focus; a focus that never comes back fails the test.
#
#   bash tests/e2e/window_focus_test.sh BUILD/antipodes
#
# Needs (Debian): xvfb xdotool imagemagick x11-utils openbox.
set -uo pipefail
GAME=${1:?usage: window_focus_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need od awk xprop xwininfo openbox
[ -x "$GAME" ] || fail "no game binary at $GAME"
GAME=$(cd "$(dirname "$GAME")" && pwd)/$(basename "$GAME")

OPENBOX_ROUNDS=${OPENBOX_ROUNDS:-4}

# The window manager is ended before lib.sh's own clean-up.
WM_PID=""
LIB_EXIT=$(trap -p EXIT | sed "s/^trap -- '\(.*\)' EXIT$/\1/")
stop_wm() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
  WM_PID=""
}
trap 'stop_wm; '"$LIB_EXIT" EXIT

# wait_menu NAME: photographs until the faded-in menu shows (at most 20 s).
wait_menu() {
  local i
  for i in $(seq 1 200); do
    game_alive || fail "the game ended before its menu showed: $(tail -n 20 "$E2E_TMP/game.err")"
    shot "$1"
    menu_view "$1" >/dev/null && return 0
    sleep 0.1
  done
  keep_png "$1" "$E2E_TMP/$1.png"
  fail "no menu within 20 s (last photograph: $E2E_TMP/$1.png)"
}

game_window() { xdotool search --pid "$GAME_PID" 2>/dev/null | head -n1; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# wait_until WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds, at most 10 s.
wait_until() {
  local what=$1 i
  shift
  for i in $(seq 1 200); do
    "$@" && return 0
    game_alive || fail "the game ended while waiting until $what: $(tail -n 20 "$E2E_TMP/game.err")"
    sleep 0.05
  done
  fail "not within 10 s: $what"
}

# shown_again WINDOW NAME: the window is viewable, the menu is on the screen and the
# window holds the keyboard focus.
shown_again() {
  wait_until "the window is viewable again" viewable "$1"
  wait_menu "$2"
  wait_until "the game holds the keyboard focus again" focused "$1"
}

start_menu() {
  start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
  wait_window
  xdotool mousemove 20 20 click 1  # cuts the intro short
  wait_menu menu
  WIN=$(game_window)
  [ -n "$WIN" ] || fail "no game window"
}

# wait_gone SECONDS: true once the game has ended (STATUS then holds its status).
wait_gone() {
  local i
  for i in $(seq 1 $(($1 * 20))); do
    if ! game_alive; then
      STATUS=0
      wait "$GAME_PID" || STATUS=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.05
  done
  return 1
}

start_x
note "Xvfb on $DISPLAY"

# --- no window manager: unmapped, mapped, a digit changes the colours ---------------
start_menu
before=$(bg_colour menu)
xdotool windowunmap --sync "$WIN"
wait_until "the window is unmapped" eval '! viewable "$WIN"'
xdotool windowmap --sync "$WIN"
shown_again "$WIN" mapped
# Scheme 2's clear colour; the key for scheme 1 if that is the one already showing.
digit=2
want="191 191 191"
[ "$before" = "$want" ] && { digit=1 want="127 127 127"; }
key "$digit"
wait_until "digit $digit changes the clear colour from ($before) to ($want)" eval '{ shot digit; [ "$(bg_colour digit)" = "$want" ]; }'
note "no window manager: unmapped and mapped again, digit $digit changed the clear colour to ($want)"
stop_game
[ "$STOP_STATUS" = 0 ] || fail "no window manager: SIGTERM gave status $STOP_STATUS"

# --- openbox: minimised, restored, the first Escape ends the game --------------------
openbox >"$E2E_TMP/openbox.log" 2>&1 &
WM_PID=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for i in $(seq 1 200); do
  wm_running && break
  kill -0 "$WM_PID" 2>/dev/null || fail "openbox ended: $(cat "$E2E_TMP/openbox.log")"
  sleep 0.05
done
wm_running || fail "openbox did not start within 10 s"

for round in $(seq 1 "$OPENBOX_ROUNDS"); do
  start_menu
  xdotool windowminimize --sync "$WIN"
  wait_until "the window is minimised" eval '! viewable "$WIN"'
  # As a task bar does: asks the window manager to activate the window.
  xdotool windowactivate "$WIN" 2>/dev/null
  shown_again "$WIN" restored
  key Escape
  wait_gone 5 || fail "openbox, round $round: the first Escape after the restore did not end the game"
  [ "$STATUS" -eq 0 ] || fail "openbox, round $round: Escape ended the game with status $STATUS: $(tail -n 20 "$E2E_TMP/game.err")"
  note "openbox, round $round: minimised, restored, the first Escape ended the game"
done

echo "PASS"
