#!/usr/bin/env bash
# The real game losing its display: the test's own X server is killed under it (a
# crash, SIGKILL) or shut down (SIGTERM, as when a remote desktop closes) in the
# intro, in the menu and in a match, on screens of several sizes. The game must be
# gone within 2 s with exit status 1 and one line on stderr saying it lost the
# display, and nothing else; it must never be left spinning on the dead connection.
#
#   bash tests/e2e/display_loss_test.sh BUILD/antipodes
#
# Needs (Debian): xvfb xdotool imagemagick x11-utils.
set -uo pipefail
GAME=${1:?usage: display_loss_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need od awk
[ -x "$GAME" ] || fail "no game binary at $GAME"
GAME=$(cd "$(dirname "$GAME")" && pwd)/$(basename "$GAME")

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_menu NAME: a click cuts the intro short; photographs until the faded-in menu
# shows (at most 20 s) and sets ROT and MODE to how it is shown.
wait_menu() {
  local i view
  xdotool mousemove 20 20 click 1
  for i in $(seq 1 200); do
    game_alive || fail "the game ended before its menu: $(tail -n 20 "$E2E_TMP/game.err")"
    shot "$1"
    if view=$(menu_view "$1"); then
      read -r ROT MODE <<<"$view"
      return 0
    fi
    sleep 0.1
  done
  fail "no menu within 20 s"
}

# wait_intro: photographs until the intro's first frame is up (the grey clear colour
# in the screen's corner, no menu yet), at most 20 s.
wait_intro() {
  local i
  for i in $(seq 1 200); do
    game_alive || fail "the game ended in its intro: $(tail -n 20 "$E2E_TMP/game.err")"
    shot intro
    [ "$(pixel intro 5 5)" = "127 127 127" ] && ! menu_view intro >/dev/null && return 0
    sleep 0.1
  done
  fail "no intro within 20 s"
}

# wait_match: from the faded-in menu, the two-player plate; photographs until the
# match shows, at most 10 s.
wait_match() {
  local p i
  wait_menu menu
  p=$(canvas_at 200 292 "$ROT" "$MODE")
  click ${p% *} ${p#* }
  for i in $(seq 1 100); do
    shot match
    shows_match match && return 0
    sleep 0.1
  done
  fail "the two-player plate did not start a match"
}

# kill_x SIGNAL: ends the test's X server with SIGNAL and waits for it. An X server
# killed outright leaves its lock file and socket behind; they are removed so that
# the display number is free again.
kill_x() {
  local display=${DISPLAY#:}
  kill "-$1" "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
}

# Each case: a name, the screen, where the game is when the display goes, and how
# the X server ends.
CASES=(
  "intro, X server crashes|1920x1080|wait_intro|KILL"
  "intro, X server shut down|1280x720|wait_intro|TERM"
  "menu, X server crashes|1280x720|wait_menu menu|KILL"
  "menu, X server shut down|1024x768|wait_menu menu|TERM"
  "match, X server crashes|1024x768|wait_match|KILL"
  "match, X server shut down|1024x768|wait_match|TERM"
)

for c in "${CASES[@]}"; do
  IFS='|' read -r name screen reach signal <<<"$c"
  E2E_W=${screen%x*}
  E2E_H=${screen#*x}
  start_x
  start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
  wait_window
  $reach
  t0=$(now_ms)
  kill_x "$signal"
  # Watched for ten seconds, so that a slow end is told apart from a hang.
  while game_alive && [ $(($(now_ms) - t0)) -lt 10000 ]; do sleep 0.01; done
  t=$(($(now_ms) - t0))
  if game_alive; then
    ps -o pid,stat,pcpu,wchan:20 -p "$GAME_PID" >&2
    fail "$name: the game still runs $t ms after its display went away"
  fi
  status=0
  wait "$GAME_PID" || status=$?
  GAME_PID=""
  [ "$status" -eq 1 ] || fail "$name: the game ended with status $status, expected 1: $(tail -n 20 "$E2E_TMP/game.err")"
  # That one line and nothing else: not Xlib's own complaint, no sanitizer report.
  { [ "$(wc -l <"$E2E_TMP/game.err")" -eq 1 ] &&
    grep -q "^antipodes: lost the connection to the display \":[0-9]*\"; ending$" "$E2E_TMP/game.err"; } ||
    fail "$name: stderr does not hold just the game's one line about the lost display: '$(cat "$E2E_TMP/game.err")'"
  [ "$t" -le 2000 ] || fail "$name: the game took $t ms to end after its display went away"
  note "$name ($screen): gone after $t ms, status 1, '$(cat "$E2E_TMP/game.err")'"
done

echo "PASS"
