#!/usr/bin/env bash
# The real game losing its display: the test's own X server is killed under it (a
# crash, SIGKILL) or shut down (SIGTERM, as when a remote desktop closes) in the
# intro, in the menu and in a match, on screens of several sizes. The game must end
# with exit status 1 and one line on stderr saying it lost the display, and nothing
# else; it must never be left spinning on the dead connection. How long it took is
# printed for each case (well under 2 s on an idle machine); a game still running
# 10 s later has hung and fails.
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

# reach STAGE: waits until the game shows its intro, its menu or a match.
reach() {
  case $1 in
    intro) wait_shot intro 20 "the intro" shows_intro ;;
    menu) skip_to_menu menu ;;
    match) skip_to_menu menu && start_two_player_match ;;
  esac
}

# Each case: a name, the screen, where the game is when the display goes, and how
# the X server ends.
CASES=(
  "intro, X server crashes|1920x1080|intro|KILL"
  "intro, X server shut down|1280x720|intro|TERM"
  "menu, X server crashes|1280x720|menu|KILL"
  "menu, X server shut down|1024x768|menu|TERM"
  "match, X server crashes|1024x768|match|KILL"
  "match, X server shut down|1024x768|match|TERM"
)

for c in "${CASES[@]}"; do
  IFS='|' read -r name screen stage signal <<<"$c"
  E2E_W=${screen%x*}
  E2E_H=${screen#*x}
  start_x
  start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
  wait_window
  reach "$stage"
  t0=$(now_ms)
  # The game is watched from the signal on; the server is waited for after, since
  # its own shutdown may take longer on a busy machine and is not the game's time.
  kill "-$signal" "$XVFB_PID"
  # Watched for ten seconds, so that a slow end is told apart from a hang. The
  # shell's own word on the killed server, when it reaps it meanwhile, is dropped.
  if ! POLL_S=0.01 wait_exit 10 2>/dev/null; then
    ps -o pid,stat,pcpu,wchan:20 -p "$GAME_PID" >&2
    fail "$name: the game still runs $(($(now_ms) - t0)) ms after its display went away"
  fi
  t=$(($(now_ms) - t0))
  stop_x "$signal"
  x_t=$(($(now_ms) - t0))
  status=$STOP_STATUS
  [ "$status" -eq 1 ] || fail "$name: the game ended with status $status, expected 1: $(tail -n 20 "$E2E_TMP/game.err")"
  # That one line and nothing else: not Xlib's own complaint, no sanitizer report.
  { [ "$(wc -l <"$E2E_TMP/game.err")" -eq 1 ] &&
    grep -q "^antipodes: lost the connection to the display \":[0-9]*\"; ending$" "$E2E_TMP/game.err"; } ||
    fail "$name: stderr does not hold just the game's one line about the lost display: '$(cat "$E2E_TMP/game.err")'"
  note "$name ($screen): the game gone after $t ms (the server after $x_t ms), status 1, '$(cat "$E2E_TMP/game.err")'"
done

echo "PASS"
