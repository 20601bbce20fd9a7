#!/usr/bin/env bash
# The real game under faults it must survive, seen from outside the process:
#  - no audio device (a driver that does not exist): it plays on silently, says so
#    once on stderr, and SIGTERM still ends it with status 0;
#  - no display: status 1 with "Unable to set display mode", and no crash;
#  - SIGTERM in the intro, in the menu and in a match: status 0, and how long it took;
#  - stopped for two seconds (SIGSTOP, SIGCONT) in the middle of a screen flip: it
#    resumes with one pass, so the picture goes on turning from where it stood instead
#    of jumping through the 120 passes it missed.
#
#   bash tests/e2e/faults_test.sh BUILD/antipodes
#
# Needs (Debian): xvfb xdotool imagemagick x11-utils.
set -uo pipefail
GAME=${1:?usage: faults_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need od awk
[ -x "$GAME" ] || fail "no game binary at $GAME"
GAME=$(cd "$(dirname "$GAME")" && pwd)/$(basename "$GAME")

# term_game WHAT: SIGTERM; the game must end with status 0, cleanly. How long it took
# is reported; the deadline only tells a hang.
term_game() {
  stop_game 10
  [ "$STOP_STATUS" != killed ] || fail "$1: SIGTERM did not end the game within 10 s"
  [ "$STOP_STATUS" -eq 0 ] || fail "$1: SIGTERM gave exit status $STOP_STATUS: $(tail -n 20 "$E2E_TMP/game.err")"
  [ -z "$(sanitizer_report "$E2E_TMP/game.err")" ] || fail "$1: sanitizer report: $(sanitizer_report "$E2E_TMP/game.err")"
  note "$1: SIGTERM ended the game with status 0 after $STOP_MS ms"
}

# flip_progress NAME -> degrees the picture has turned since it rested, modulo 90.
# The 400 x 400 terrain fills the canvas; turned by t its corners point at 45 + t
# degrees (mod 90), and a circle of radius 230 about the centre of the screen meets
# the terrain only within 30 degrees of a corner. The mean direction of the
# terrain-coloured points on that circle (angles taken four times over, so the four
# corners agree) gives t. The picture turns clockwise on the screen.
flip_progress() {
  od -An -v -tu1 -w3 "$E2E_TMP/$1.rgb" | awk -v w="$E2E_W" -v h="$E2E_H" '
    BEGIN {
      pi = atan2(0, -1); r = 230; cx = w / 2; cy = h / 2
      for (d = 0; d < 360; d += 0.5) {
        x = int(cx + r * cos(d * pi / 180) + 0.5); y = int(cy - r * sin(d * pi / 180) + 0.5)
        want[y * w + x + 1] = d
      }
    }
    (NR in want) && (($1 == 255 && $2 == 255 && $3 == 255) || ($1 == 0 && $2 == 0 && $3 == 0)) {
      a = want[NR] * 4 * pi / 180; sx += cos(a); sy += sin(a); n++
    }
    END {
      if (n == 0) { print "none"; exit }
      m = atan2(sy, sx) * 180 / pi / 4          # mean corner direction, mod 90
      t = m - 45                                 # counter-clockwise turn, mod 90
      p = -t; while (p < 0) p += 90; while (p >= 90) p -= 90
      printf "%.1f\n", p
    }'
}

# --- no display ----------------------------------------------------------------------
# X only, so that a Wayland session of the machine running the test cannot lend one.
mkdir -p "$E2E_TMP/cwd"
status=0
(cd "$E2E_TMP/cwd" && ulimit -c unlimited 2>/dev/null
  exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout -s KILL 10 "$GAME") \
  >"$E2E_TMP/nodisplay.out" 2>"$E2E_TMP/nodisplay.err" || status=$?
[ "$status" -ne 137 ] || fail "without a display the game hung: still running 10 s later (it said: $(cat "$E2E_TMP/nodisplay.err"))"
[ "$status" -eq 1 ] || fail "without a display the game ended with status $status, expected 1: $(cat "$E2E_TMP/nodisplay.err")"
grep -q "Unable to set display mode" "$E2E_TMP/nodisplay.err" ||
  fail "without a display the game did not say 'Unable to set display mode': '$(cat "$E2E_TMP/nodisplay.err")'"
[ -z "$(ls "$E2E_TMP/cwd")" ] || fail "without a display the game left files behind: $(ls "$E2E_TMP/cwd")"
[ -z "$(sanitizer_report "$E2E_TMP/nodisplay.err")" ] || fail "without a display: $(sanitizer_report "$E2E_TMP/nodisplay.err")"
note "no display: status 1, '$(grep -m1 "Unable to set display mode" "$E2E_TMP/nodisplay.err")'"

start_x
note "Xvfb on $DISPLAY"

# --- no audio device ---------------------------------------------------------------------
start_game "$GAME" SDL_AUDIODRIVER=nosuchdriver SDL_VIDEODRIVER=x11
wait_window
skip_to_menu noaudio
note "no audio device: the menu shows (rotation $ROT)"
# Sounds asked for without a device: a click on nothing, a flip, a shot in a match and
# the way back.
click_plate 20 20
key Return
wait_change noaudio 20 "the menu turning after Enter"
skip_to_menu noaudio2
start_two_player_match
# Space fires the shot of the player on turn: its trail changes the picture.
key space
wait_change match 20 "the shot fired by space"
key Escape
wait_menu_at_rest back 30
game_alive || fail "without an audio device the game ended: $(tail -n 20 "$E2E_TMP/game.err")"
said=$(grep -c -i "audio" "$E2E_TMP/game.err")
[ "$said" -eq 1 ] || fail "without an audio device the game said so $said times, not once: $(cat "$E2E_TMP/game.err")"
note "no audio device: said once: '$(grep -i -m1 audio "$E2E_TMP/game.err")'"
term_game "no audio device"

# --- SIGTERM in the intro ----------------------------------------------------------------
start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
wait_window
# The credits image, fading in over the grey, covers the middle of the canvas; the
# rest of the screen is grey.
credits_show() {
  [ "$(count_colour "$1" 370 321 654 446 "127 127 127")" -lt $((285 * 126 - 2000)) ] && shows_intro "$1"
}
wait_shot intro 20 "the credits image fading in" credits_show
term_game "intro"

# --- SIGTERM in the menu -----------------------------------------------------------------
start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
wait_window
skip_to_menu menu
term_game "menu"

# --- stopped in the middle of a flip, then SIGTERM in the match ---------------------------
start_game "$GAME" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
wait_window
skip_to_menu menu
start_two_player_match
# The player on turn turns the view with Enter: 2 degrees a frame for 90 frames. The
# game is stopped as soon as the picture has begun to turn; if that was too early or,
# on a slow machine, too late for the measure (which wraps at 90 degrees), the turn is
# finished and tried again.
before=""
for attempt in 1 2 3 4 5; do
  wait_still turn 20 "the match standing still before Enter"
  key Return
  wait_change turn 20 "the picture turning after Enter"
  kill -STOP "$GAME_PID"
  wait_stopped 10
  # A frame sent just before the stop may still reach the screen.
  wait_still stopped 10 "the picture standing still while the game is stopped"
  before=$(flip_progress stopped)
  awk -v b="$before" 'BEGIN { exit !(b != "none" && b > 4 && b < 50) }' && break
  note "attempt $attempt: stopped at $before degrees, not part-way into the turn; again"
  kill -CONT "$GAME_PID"
  before=""
done
[ -n "$before" ] || fail "could not stop the game part-way through a flip"
# The fault itself: two seconds without running.
sleep 2
shot stopped2
cmp -s "$E2E_TMP/stopped.rgb" "$E2E_TMP/stopped2.rgb" || fail "the picture changed while the game was stopped"
# A photograph at once after SIGCONT, and the first picture that differs from the
# stopped one: a burst of catch-up passes would have jumped to the end of the turn, or
# be ahead of one pass a frame for the time it took.
cp "$E2E_TMP/stopped.rgb" "$E2E_TMP/resumed2.rgb"
t0=$(now_ms)
kill -CONT "$GAME_PID"
shot resumed
t1=$(($(now_ms) - t0))
wait_change resumed2 20 "the picture turning on after SIGCONT"
t2=$(($(now_ms) - t0))
wait_still rested 20 "the picture at rest after the turn"
after1=$(flip_progress resumed)
after2=$(flip_progress resumed2)
rest=$(flip_progress rested)
note "flip: $before degrees when stopped; after SIGCONT $after1 degrees at $t1 ms, $after2 at $t2 ms; $rest degrees at rest"
for v in "$after1" "$after2" "$rest"; do
  [ "$v" != none ] || { keep_png resumed2 "$E2E_TMP/resumed2.png"; fail "no terrain seen around the picture's corners"; }
done
# One pass after SIGCONT, then one a frame: 2 degrees a frame for the frames the
# photograph's time allows, and a few more for the photograph itself. A burst would
# be ahead of that, or at rest (which reads as 0).
turned() { awk -v b="$1" -v a="$2" 'BEGIN { d = a - b; if (d < -45) d += 90; printf "%.1f", d }'; }
most() { awk -v l="$1" 'BEGIN { printf "%d", 2 * (1 + int(l / 16.7 + 1) + 3) }'; }
d1=$(turned "$before" "$after1")
d2=$(turned "$before" "$after2")
m1=$(most "$t1")
m2=$(most "$t2")
awk -v d="$d1" -v m="$m1" 'BEGIN { exit !(d >= 0 && d <= m) }' ||
  fail "$t1 ms after SIGCONT the flip had turned $d1 degrees, more than the $m1 of one pass a frame (a burst of catch-up passes)"
awk -v d="$d2" -v d1="$d1" -v m="$m2" 'BEGIN { exit !(d >= d1 && d >= 2 && d <= m) }' ||
  fail "$t2 ms after SIGCONT the flip had turned $d2 degrees, not between $d1 and the $m2 of one pass a frame (a burst of catch-up passes, or no pass)"
awk -v r="$rest" 'BEGIN { exit !(r < 3 || r > 87) }' || fail "the flip did not finish after SIGCONT ($rest degrees)"
note "stopped for 2 s: resumed with one pass a frame ($d1 degrees in $t1 ms, $d2 in $t2 ms)"
shows_match rested || fail "the match was not showing after the flip"
term_game "match"

echo "PASS"
