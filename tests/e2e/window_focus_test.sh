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

game_window() { xdotool search --pid "$GAME_PID" 2>/dev/null | head -n1; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# shown_again WINDOW NAME: the window is viewable, the menu is on the screen and the
# window holds the keyboard focus.
shown_again() {
  wait_for 10 "the window viewable again" viewable "$1"
  wait_menu_at_rest "$2" 20
  wait_for 10 "the game holding the keyboard focus again" focused "$1"
}

start_menu() {
  start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
  wait_window
  skip_to_menu menu 20
  WIN=$(game_window)
  [ -n "$WIN" ] || fail "no game window"
}

start_x
note "Xvfb on $DISPLAY"

# --- no window manager: unmapped, mapped, a digit changes the colours ---------------
start_menu
before=$(bg_colour menu)
xdotool windowunmap --sync "$WIN"
wait_for 10 "the window unmapped" eval '! viewable "$WIN"'
xdotool windowmap --sync "$WIN"
shown_again "$WIN" mapped
# Scheme 2's clear colour; the key for scheme 1 if that is the one already showing.
digit=2
want="191 191 191"
[ "$before" = "$want" ] && { digit=1 want="127 127 127"; }
key "$digit"
bg_is() { [ "$(bg_colour "$1")" = "$2" ]; }
wait_shot digit 10 "digit $digit changing the clear colour from ($before) to ($want)" bg_is "$want"
note "no window manager: unmapped and mapped again, digit $digit changed the clear colour to ($want)"
stop_game
[ "$STOP_STATUS" = 0 ] || fail "no window manager: SIGTERM gave status $STOP_STATUS"

# --- openbox: minimised, restored, the first Escape ends the game --------------------
start_wm openbox

for round in $(seq 1 "$OPENBOX_ROUNDS"); do
  start_menu
  xdotool windowminimize --sync "$WIN"
  wait_for 10 "the window minimised" eval '! viewable "$WIN"'
  # As a task bar does: asks the window manager to activate the window.
  xdotool windowactivate "$WIN" 2>/dev/null
  shown_again "$WIN" restored
  key Escape
  wait_exit 5 || fail "openbox, round $round: the first Escape after the restore did not end the game"
  [ "$STOP_STATUS" -eq 0 ] || fail "openbox, round $round: Escape ended the game with status $STOP_STATUS: $(tail -n 20 "$E2E_TMP/game.err")"
  note "openbox, round $round: minimised, restored, the first Escape ended the game"
done

echo "PASS"
