#!/usr/bin/env bash
# The real game built with ThreadSanitizer, played on a private X server with the
# sound written to a file: the intro, the menu, a one-player match against the
# computer with shots fired and the view turned, Escape back to the menu, Escape to
# end the program. Fails on any ThreadSanitizer report that tests/tsan.supp does
# not suppress (those are the system libraries', see there), on a crash, or when
# the game does not reach a stage within its deadline.
#
#   scripts/tsan_game.sh BINARY
#
# BINARY comes from a build configured with -DANTIPODES_SANITIZE=thread
# (scripts/tsan.sh makes one). Needs (Debian): xvfb xdotool imagemagick x11-utils.
set -u
REPO=$(cd "$(dirname "$0")/.." && pwd)
GAME=${1:?usage: tsan_game.sh path/to/antipodes}
source "$REPO/tests/e2e/lib.sh"
need od awk sox stat /usr/bin/convert
[ -x "$GAME" ] || fail "no game binary at $GAME"
grep -q -a -m1 __tsan_init "$GAME" || fail "$GAME is not built with ThreadSanitizer"

# Everything under ThreadSanitizer runs several times slower than usual, and the
# machine may be small and busy: generous deadlines, each for one thing to be seen.
DEADLINE_S=${TSAN_DEADLINE_S:-90}
# see STAGE PREDICATE [ARG...]: photographs until the predicate holds of the screen.
see() {
  local what=$1
  shift
  wait_shot now "$DEADLINE_S" "$what" "$@"
}

launch() {  # launch RUN: starts the game, its stderr kept as $E2E_TMP/RUN.err
  start_game "$GAME" \
    TSAN_OPTIONS="suppressions=$REPO/tests/tsan.supp halt_on_error=0 exitcode=66 print_suppressions=1" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/$1.raw" SDL_VIDEODRIVER=x11
  RUN=$1
}
# check_reports: fails on any report of the run just ended, which ended with
# STOP_STATUS.
check_reports() {
  local reports
  cp "$E2E_TMP/game.err" "$E2E_TMP/$RUN.err"
  reports=$(grep -c '^WARNING: ThreadSanitizer' "$E2E_TMP/$RUN.err")
  if [ "$reports" -gt 0 ]; then
    grep -A 30 '^WARNING: ThreadSanitizer' "$E2E_TMP/$RUN.err" | head -n 200
    grep '^SUMMARY: ThreadSanitizer' "$E2E_TMP/$RUN.err" | sort | uniq -c
    fail "$RUN: $reports ThreadSanitizer reports (exit status $STOP_STATUS)"
  fi
  [ "$STOP_STATUS" = 0 ] || fail "$RUN: the game ended with status $STOP_STATUS: $(tail -n 20 "$E2E_TMP/$RUN.err")"
  # What the suppressions held back, by library (tests/tsan.supp says why).
  sed -n '/^ThreadSanitizer: Matched/,/^$/p' "$E2E_TMP/$RUN.err"
}

start_x
launch match
t0=$(now_ms)
see "the intro" shows_intro
note "intro after $(($(now_ms) - t0)) ms"
wait_menu_at_rest now "$DEADLINE_S"
note "menu after $(($(now_ms) - t0)) ms, rotation $ROT, scaling mode $MODE"

click_plate 174 292  # one player, against the computer
see "a match" shows_match
note "one-player match after $(($(now_ms) - t0)) ms"
# Shots, each with its sounds, from whichever team is on turn when the key comes;
# the computer plays its own turns in between; Enter turns the view.
for round in 1 2 3 4 5 6; do
  key space
  sleep 2
  [ "$round" = 3 ] && key Return
done
game_alive || fail "the game ended during the match: $(tail -n 40 "$E2E_TMP/game.err")"
key Escape
wait_menu_at_rest now "$DEADLINE_S"
note "back in the menu after $(($(now_ms) - t0)) ms"

key Escape
wait_exit "$DEADLINE_S" || fail "Escape in the menu did not end the game within $DEADLINE_S s"

# The audio callback ran all along: the sound file holds the music and the shots.
peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$E2E_TMP/match.raw" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
note "sound written: $(stat -c %s "$E2E_TMP/match.raw") bytes, peak ${peak:-none}"
awk -v p="${peak:-0}" 'BEGIN{exit !(p > 0.01)}' || fail "no sound was played"
check_reports

# The system's quit request, from the menu with the music playing.
launch sigterm
t1=$(now_ms)
wait_menu_at_rest now "$DEADLINE_S"
stop_game "$DEADLINE_S"
[ "$STOP_STATUS" = killed ] && fail "SIGTERM did not end the game within $DEADLINE_S s"
note "SIGTERM in the menu ended the game after $(($(now_ms) - t1)) ms"
check_reports
echo "PASS: no ThreadSanitizer report in $(($(now_ms) - t0)) ms of intro, menu, match and quit"
