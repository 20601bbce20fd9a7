#!/usr/bin/env bash
# A game controller plays the real game: SDL's virtual joystick, played from a
# script by the test driver (the real game and backend with a scripted
# controller), under a private X server. Start shortens the intro; in the menu
# the stick brings the system's pointer onto the two-player plate and A starts the
# match; in the match the sticks and a trigger walk, aim and set the power, A
# fires (the turn passes), Y turns the picture and B leaves; the keyboard still
# works beside it; pulled out and plugged in again, the controller still points.
set -uo pipefail
GAME=${1:?usage: pad_test.sh path/to/antipodes}
DRIVER="$(dirname "$GAME")/tests/antipodes_pad_driver"
source "$(dirname "$0")/lib.sh"
need od awk cmp
[ -x "$DRIVER" ] || fail "no test driver at $DRIVER (it is built with the tests)"
start_x

SCRIPT="$E2E_TMP/script"
: >"$SCRIPT"
start_game "$DRIVER" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 -- "$SCRIPT"
wait_window

# pad LINE[;LINE...]: hands lines to the controller at once and waits until the
# game has taken them all.
pad() {
  local i n want line count=0
  n=$(wc -l <"$E2E_TMP/game.out")
  IFS=';' read -ra lines <<<"$*"
  for line in "${lines[@]}"; do
    echo "$line" >>"$SCRIPT"
    count=$((count + 1))
  done
  want=$((n + count))
  for i in $(seq 1 1000); do
    [ "$(wc -l <"$E2E_TMP/game.out")" -ge "$want" ] && break
    game_alive || fail "the game ended: $(tail -n 5 "$E2E_TMP/game.err")"
    sleep 0.01
  done
  [ "$(tail -n "$count" "$E2E_TMP/game.out" | grep -c ': ok$')" -eq "$count" ] ||
    fail "the controller did not take '$*': $(tail -n "$count" "$E2E_TMP/game.out")"
}
# tap NAME: press and let go, in two looks at the input (one look sees only the end).
tap() {
  pad "button $1 1"
  pad "button $1 0"
}
pointer() { xdotool getmouselocation | awk '{sub("x:", "", $1); sub("y:", "", $2); print $1, $2}'; }

# --- Start during the credits' fade-in: they fade out before they are ever whole --
pad attach
tap start
# Shown whole, the credits image has hundreds of pixels of pure black; faded, none.
most=0
for i in $(seq 1 200); do
  shot intro
  [ "$(pixel intro 5 5)" = "127 127 127" ] || continue  # not drawn yet: the bare screen is black
  menu_view intro >/dev/null && break  # the menu's own figure is pure black once it is in
  n=$(count_colour intro 312 184 711 583 "0 0 0")
  [ "$n" -gt "$most" ] && most=$n
done
note "pure black pixels of the credits: at most $most (hundreds when shown whole)"
[ "$most" -lt 50 ] || fail "Start did not shorten the intro: the credits were shown whole"
seen_within 10 "the menu" menu_view now
read -r ROT MODE < <(menu_view now)
note "menu at rotation $ROT, mode $MODE"

# --- the stick brings the pointer onto the two-player plate; A starts the match ---
read -r tx ty < <(canvas_at 200 292 "$ROT" "$MODE")
axis_for() {  # axis_for DISTANCE: a stick reading that slows down near the target
  awk -v d="$1" 'BEGIN { a = d < 0 ? -d : d; if (a <= 3) { print 0; exit }
    v = 9000 + a * 300; if (v > 32767) v = 32767; printf "%d\n", d < 0 ? -v : v }'
}
reached=""
for i in $(seq 1 200); do
  read -r x y < <(pointer)
  if [ $((x - tx)) -ge -3 ] && [ $((x - tx)) -le 3 ] && [ $((y - ty)) -ge -3 ] && [ $((y - ty)) -le 3 ]; then
    reached=1
    break
  fi
  pad "axis leftx $(axis_for $((tx - x)));axis lefty $(axis_for $((ty - y)))"
done
pad "axis leftx 0;axis lefty 0"
[ -n "$reached" ] || fail "the stick did not bring the pointer to the plate at $tx,$ty (it is at $(pointer))"
note "the pointer reached the two-player plate at $(pointer)"
tap a
seen_within 10 "a match started by A on the two-player plate" shows_match now

# --- in the match ---------------------------------------------------------------------
# bar_lit NAME ROW: whether the HUD bar at canvas rows ROW..ROW+16 is lit (the team
# on turn's plates are drawn in the background colour at full strength).
bar_lit() {
  local bg a b n
  bg=$(bg_colour "$1")
  read -r a < <(canvas_at 9 "$2" "$ROT" 4 | awk '{print $1, $2}')
  read -r b < <(canvas_at 390 $(($2 + 16)) "$ROT" 4 | awk '{print $1, $2}')
  set -- "$1" $a $b
  n=$(count_colour "$1" "$(min "$2" "$4")" "$(min "$3" "$5")" "$(max "$2" "$4")" "$(max "$3" "$5")" "$bg")
  [ "$n" -gt 150 ]
}
min() { [ "$1" -lt "$2" ] && echo "$1" || echo "$2"; }
max() { [ "$1" -gt "$2" ] && echo "$1" || echo "$2"; }
at_rest() {  # the screen no longer changes (the men have landed)
  shot rest_a
  sleep 0.2
  shot rest_b
  cmp -s "$E2E_TMP/rest_a.rgb" "$E2E_TMP/rest_b.rgb"
}
seen_within 20 "the match at rest" at_rest
if bar_lit rest_b 373; then TURN=373; OTHER=10; else TURN=10; OTHER=373; fi
bar_lit rest_b "$TURN" || fail "neither team's bar is lit"
note "the team with its bar at canvas row $TURN is on turn"
changed() { ! cmp -s "$E2E_TMP/$1.rgb" "$E2E_TMP/now.rgb"; }
act() {  # act WHAT LINE...: from a screen at rest, the lines must change the picture
  local what=$1
  shift
  cp "$E2E_TMP/rest_b.rgb" "$E2E_TMP/before.rgb"
  local line
  for line in "$@"; do
    if [ "$line" = hold ]; then sleep 0.5; else pad $line; fi
  done
  seen_within 5 "a change of the picture by $what" changed before
  note "$what: the picture changed"
  seen_within 10 "the match at rest after $what" at_rest
}
# Left, then right where a wall may stand on the left: the selected man walks.
act "the left stick (walk)" "axis leftx -32767" hold "axis leftx 32767" hold hold "axis leftx 0"
act "the right stick (aim)" "axis rightx 20000" hold "axis rightx 0"
act "the left shoulder (aim)" "button leftshoulder 1" hold "button leftshoulder 0"
act "the left trigger (power)" "axis lefttrigger 32767" hold "axis lefttrigger 0"
tap a
lit_other() { bar_lit now "$OTHER"; }
seen_within 30 "the turn passed by a shot A fired" lit_other
note "A fired: the turn passed to the other team"

# Y turns the picture: the lit bar goes to the other edge of the screen.
seen_within 10 "the match at rest after the shot" at_rest
tap y
ROT=$((180 - ROT))
seen_within 10 "the picture turned by Y" lit_other
note "Y turned the picture"

# B leaves the match.
tap b
seen_within 10 "the menu, after B left the match" menu_view now
note "B left the match"

# --- the keyboard beside it, and a controller plugged in again -------------------
key 4
seen_within 5 "the scheme of key 4, with a controller plugged in" \
  eval '[ "$(bg_colour now)" = "255 242 0" ]'
note "the keyboard still works beside the controller"
pad detach
pad attach
read -r x0 y0 < <(pointer)
pad axis leftx 32767
moved() { read -r x y < <(pointer); [ "$x" -gt $((x0 + 20)) ] || [ "$x0" -gt 900 ]; }
seen_within 5 "the pointer moved by a controller plugged in again" moved
pad axis leftx 0
note "plugged in again, the controller points ($x0,$y0 -> $(pointer))"

stop_game 2
[ "$STOP_STATUS" = 0 ] || fail "SIGTERM gave exit status $STOP_STATUS"
grep -i -E 'error|sanitizer' "$E2E_TMP/game.err" && fail "the game reported errors"
echo "PASS"
