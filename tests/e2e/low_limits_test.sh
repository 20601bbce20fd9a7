#!/usr/bin/env bash
# The game under low limits of its own process (ulimit -v, ulimit -n): where it
# cannot start or go on, it ends with status 1 and its last line on stderr,
# "antipodes: ...", names the limit that ran out; where it can (no file left for
# the sound's library, a thread that cannot start to decode a sound), it plays on
# and the menu is drawn. About 30 s. (At 300 MB the first allocation to fail may
# be one in the OpenGL driver's shader compiler, which aborts the process itself.)
#
#   bash tests/e2e/low_limits_test.sh BUILD/antipodes
set -uo pipefail
GAME=${1:?usage: low_limits_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need xdotool
start_x

# The menu's grey, and the last line said.
menu_shown() {  # the menu's figures, black and white, either way up
  local rot
  shot now || return 1
  for rot in 0 180; do
    pixel_is now $(canvas_at 175 180 $rot 4) "0 0 0" && pixel_is now $(canvas_at 225 220 $rot 4) "255 255 255" && return 0
  done
  return 1
}
last_line() { tail -n 1 "$E2E_TMP/game.err"; }

# name | ulimit option | what must happen: "ends PATTERN" (status 1, the last line matches) or "plays"
CASES=(
  "150 MB of address space|-v 150000|ends ^antipodes: .*ulimit -v"
  "100 MB of address space|-v 100000|ends ^antipodes: .*ulimit -v"
  "4 open files|-n 4|ends ^antipodes: .*ulimit -n"
  "5 open files|-n 5|ends ^antipodes: .*ulimit -n"
  "6 open files: no sound|-n 6|plays"
  "8 open files|-n 8|plays"
)
for c in "${CASES[@]}"; do
  IFS='|' read -r name limit want <<<"$c"
  # The game starts with stdin, stdout and stderr only, whatever its caller
  # (ctest, a terminal) left open, so that a limit on open files means the same.
  # shellcheck disable=SC2086  # the option and its value
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    ulimit $limit && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_VIDEODRIVER=x11 exec "$GAME"
  ) >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
  GAME_PID=$!
  case "$want" in
    plays)
      wait_for 30 "$name: a window" eval 'xdotool search --pid "$GAME_PID" >/dev/null 2>&1'
      key Escape  # the intro cut short
      wait_for 30 "$name: the menu" menu_shown
      stop_game 10
      [ "$STOP_STATUS" = 0 ] || fail "$name: SIGTERM gave status $STOP_STATUS: $(last_line)"
      note "$name: played on$(grep -q 'no audio device' "$E2E_TMP/game.err" && echo ', without sound')"
      ;;
    ends*)
      wait_exit 60 || fail "$name: still running after 60 s"
      [ "$STOP_STATUS" = 1 ] || fail "$name: status $STOP_STATUS, not 1: $(tail -n 3 "$E2E_TMP/game.err")"
      last_line | grep -Eq "${want#ends }" || fail "$name: the last line does not say what ran out: $(tail -n 3 "$E2E_TMP/game.err")"
      note "$name: status 1, $(last_line)"
      ;;
  esac
done
