#!/usr/bin/env bash
# Plays the real game as a person would, under a private X server with the sound
# written to a file: the intro, the menu in whichever orientation it starts, the
# attract match that starts by itself, a two-player match, Escape, a colour scheme,
# the help labels, the music's level in the menu and in a match, and a clean exit.
set -uo pipefail
GAME=${1:?usage: play_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need sox od awk stat
start_x

AUDIO="$E2E_TMP/audio.raw"
start_game "$GAME" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" SDL_VIDEODRIVER=x11
wait_window
T0=$(date +%s.%N)
at() {  # at SECONDS: sleeps until that many seconds after the window appeared
  local now
  now=$(awk -v a="$(date +%s.%N)" -v b="$T0" 'BEGIN{print a-b}')
  awk -v t="$1" -v n="$now" 'BEGIN{exit !(t > n)}' && sleep "$(awk -v t="$1" -v n="$now" 'BEGIN{print t-n}')"
  return 0
}
mark() { stat -c %s "$AUDIO" 2>/dev/null || echo 0; }
rms() {  # rms FROM TO: RMS (0..1) of the sound written between two marks
  tail -c +$(($1 + 1)) "$AUDIO" | head -c $((($2 - $1) / 4 * 4)) |
    sox -t raw -r 44100 -e signed -b 16 -c 2 - -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
px() { canvas_px "$1" "$2" "$ROT"; }
colour_at() {  # colour_at SHOT CANVASX CANVASY
  local p
  p=$(px "$2" "$3")
  pixel "$1" ${p% *} ${p#* }
}
GREY="127 127 127"

# --- the intro: the credits image fades in over the grey screen, then out ---------
at 2.2
shot intro
dark=$(count_colour intro 312 184 711 583 "0 0 0")
corner=$(pixel intro 5 5)
[ "$corner" = "$GREY" ] || fail "intro background is $corner, not grey"
note "intro: $dark black pixels of the credits image on grey"
[ "$dark" -gt 200 ] || fail "the credits image is not shown during the intro"
at 6.2
shot after_intro
dark=$(count_colour after_intro 312 184 711 583 "0 0 0")
note "after the intro: $dark black pixels"

# --- the menu, upright or upside down --------------------------------------------
at 8.5
shot menu
ROT=""
for r in 0 180; do
  ROT=$r
  if [ "$(colour_at menu 175 180)" = "0 0 0" ] && [ "$(colour_at menu 225 220)" = "255 255 255" ]; then
    break
  fi
  ROT=""
done
[ -n "$ROT" ] || fail "the menu's figures are not where they belong (got $(pixel menu 487 364))"
note "menu shown at rotation $ROT"
[ "$(colour_at menu 200 50)" = "$GREY" ] || fail "menu background is not grey"

# The music: heard in the menu.
m1=$(mark); sleep 2.5; m2=$(mark)
MENU_RMS=$(rms "$m1" "$m2")
note "music in the menu: RMS $MENU_RMS"
awk -v r="$MENU_RMS" 'BEGIN{exit !(r > 0.01)}' || fail "no music heard in the menu"

# --- with no input, the attract match starts about 30 s after the intro ----------
attract=""
for i in $(seq 1 40); do
  at $((24 + i))
  shot poll
  if [ "$(colour_at poll 200 50)" != "$GREY" ]; then attract=$((24 + i)); break; fi
done
[ -n "$attract" ] || fail "no attract match within 64 s"
note "attract match seen at ${attract} s after the window appeared (intro about 4.7 s)"
[ "$attract" -ge 32 ] && [ "$attract" -le 40 ] || fail "attract match at ${attract} s, expected about 35 s"
p=$(px 30 200); click ${p% *} ${p#* }
sleep 0.4
shot after_attract
[ "$(colour_at after_attract 200 50)" = "$GREY" ] || fail "a click did not end the attract match"
note "a click ended the attract match"

# --- a two-player match from its plate; Escape leaves it ----------------------------
# The picture may have been turned by the computer: look again once the menu has
# faded in (100 frames).
sleep 2.2
shot menu2
found=""
for r in 0 180; do
  ROT=$r
  if [ "$(colour_at menu2 175 180)" = "0 0 0" ]; then found=$r; break; fi
done
[ -n "$found" ] || fail "the menu did not come back after the attract match"
p=$(px 200 292); click ${p% *} ${p#* }
sleep 0.15
shot match
c=$(colour_at match 200 50)
[ "$c" = "255 255 255" ] || fail "the two-player plate did not start a match (sky is $c)"
note "two-player match started"
sleep 2.5
m1=$(mark); sleep 2.5; m2=$(mark)
MATCH_RMS=$(rms "$m1" "$m2")
note "music in a match: RMS $MATCH_RMS (menu $MENU_RMS)"
awk -v a="$MATCH_RMS" -v b="$MENU_RMS" 'BEGIN{exit !(a < 0.5 * b)}' || fail "the music is not quieter in a match"
key Escape
sleep 0.4
shot back
[ "$(colour_at back 200 50)" = "$GREY" ] || fail "Escape did not return to the menu"
note "Escape returned to the menu"

# --- key 4: the yellow scheme -------------------------------------------------------
key 4
sleep 0.4
shot yellow
[ "$(pixel yellow 5 5)" = "255 242 0" ] || fail "key 4 did not turn the background yellow ($(pixel yellow 5 5))"
note "key 4 turned the background yellow"

# --- holding H shows the red labels -------------------------------------------------
before=$(count_colour yellow 200 150 823 650 "255 0 0")
xdotool keydown h
sleep 0.5
shot help
xdotool keyup h
red=$(count_colour help 200 150 823 650 "255 0 0")
note "red label pixels: $red while H is held, $before before"
[ "$before" -eq 0 ] && [ "$red" -gt 100 ] || fail "holding H did not show the red labels"

# --- SIGTERM ends the game cleanly ---------------------------------------------------
stop_game 2
[ "$STOP_STATUS" = 0 ] || fail "SIGTERM gave exit status $STOP_STATUS"
grep -i -E 'error|sanitizer' "$E2E_TMP/game.err" && fail "the game reported errors"
note "SIGTERM: exit status 0"
echo "PASS"
