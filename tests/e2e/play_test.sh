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
T0=$(now_ms)
since_window() { echo $((($(now_ms) - T0) / 1000)); }
px() { canvas_px "$1" "$2" "$ROT"; }
colour_at() {  # colour_at SHOT CANVASX CANVASY
  local p
  p=$(px "$2" "$3")
  pixel "$1" ${p% *} ${p#* }
}
GREY="127 127 127"
WHITE="255 255 255"
# Photograph predicates.
credits_on_grey() {  # the intro: the credits image over the grey screen
  [ "$(pixel "$1" 5 5)" = "$GREY" ] && [ "$(count_colour "$1" 312 184 711 583 "0 0 0")" -gt 200 ]
}
menu_shown() {  # the faded-in menu, upright or upside down (scaling mode 4); sets ROT
  local view
  view=$(menu_view "$1") || return 1
  ROT=${view% *}
  [ "${view#* }" = 4 ]
}
sky_is() { [ "$(colour_at "$1" 200 50)" = "$2" ]; }
sky_is_not() { ! sky_is "$@"; }
red_labels() { [ "$(count_colour "$1" 200 150 823 650 "255 0 0")" -gt 100 ]; }

# --- the intro: the credits image fades in over the grey screen, then out ---------
wait_shot intro 20 "the credits image during the intro" credits_on_grey
note "intro: $(count_colour intro 312 184 711 583 "0 0 0") black pixels of the credits image on grey, $(since_window) s after the window"

# --- the menu, upright or upside down --------------------------------------------
wait_shot menu 30 "the faded-in menu (its figures where they belong)" menu_shown
note "menu shown at rotation $ROT, $(since_window) s after the window"
[ "$(colour_at menu 200 50)" = "$GREY" ] || fail "menu background is not grey"

# The music: heard in the menu, measured over 2.5 s of its sound.
m1=$(audio_mark "$AUDIO")
wait_audio_onset "$AUDIO" "$m1" 20
m2=$(audio_after 2.5 "$m1")
wait_audio "$AUDIO" "$m2" 30
MENU_RMS=$(audio_rms "$AUDIO" "$m1" "$m2")
note "music in the menu: RMS $MENU_RMS"
awk -v r="$MENU_RMS" 'BEGIN{exit !(r > 0.01)}' || fail "no music heard in the menu"

# --- with no input, the attract match starts about 30 s after the intro ----------
# The menu counts its idle time in frames, 60 a second at most: a busy machine can only
# make it later, never sooner.
wait_shot poll 150 "the attract match" sky_is_not "$GREY"
attract=$(since_window)
note "attract match seen at ${attract} s after the window appeared (intro about 4.7 s)"
[ "$attract" -ge 32 ] || fail "attract match at ${attract} s, expected after about 35 s"
p=$(px 30 200); click ${p% *} ${p#* }
wait_shot after_attract 20 "the menu after a click in the attract match" sky_is "$GREY"
note "a click ended the attract match"

# --- a two-player match from its plate; Escape leaves it ----------------------------
# The picture may have been turned by the computer: look again once the menu has
# faded in (100 frames) and stands still.
wait_menu_at_rest menu2 30
p=$(px 200 292); click ${p% *} ${p#* }
wait_shot match 20 "a match after a click on the two-player plate (a white sky)" sky_is "$WHITE"
note "two-player match started"
# In a match the music fades down over 87 frames: skip 2.5 s of its sound, then
# measure 2.5 s.
m1=$(audio_after 2.5 "$(audio_mark "$AUDIO")")
m2=$(audio_after 2.5 "$m1")
wait_audio "$AUDIO" "$m2" 60
MATCH_RMS=$(audio_rms "$AUDIO" "$m1" "$m2")
note "music in a match: RMS $MATCH_RMS (menu $MENU_RMS)"
awk -v a="$MATCH_RMS" -v b="$MENU_RMS" 'BEGIN{exit !(a < 0.5 * b)}' || fail "the music is not quieter in a match"
key Escape
wait_shot back 20 "the menu after Escape in a match" sky_is "$GREY"
note "Escape returned to the menu"

# --- key 4: the yellow scheme -------------------------------------------------------
key 4
wait_pixel 5 5 "255 242 0" 20 yellow
note "key 4 turned the background yellow"

# --- holding H shows the red labels -------------------------------------------------
before=$(count_colour yellow 200 150 823 650 "255 0 0")
[ "$before" -eq 0 ] || fail "$before red pixels before H was held"
xdotool keydown h
wait_shot help 20 "the red help labels while H is held" red_labels
xdotool keyup h
note "red label pixels: $(count_colour help 200 150 823 650 "255 0 0") while H is held, $before before"

# --- SIGTERM ends the game cleanly ---------------------------------------------------
stop_game 10
[ "$STOP_STATUS" = 0 ] || fail "SIGTERM gave exit status $STOP_STATUS"
grep -i -E 'error|sanitizer' "$E2E_TMP/game.err" && fail "the game reported errors"
note "SIGTERM: exit status 0 after $STOP_MS ms"
echo "PASS"
