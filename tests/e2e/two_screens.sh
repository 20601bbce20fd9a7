# Two copies of the game on one machine, each under its own X server, for the
# network tests. Sourced after lib.sh, not run. The test keeps XPIDS (the servers'
# PIDs, for its clean-up) and HOST_PID / JOIN_PID.

ENVS=(SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11)

# start_two_screens: one X server for the host, one for the joiner, and one for
# the copies that are turned away; their displays in HOST_DISPLAY, JOIN_DISPLAY
# and THIRD_DISPLAY.
start_two_screens() {
  mkdir -p "$E2E_TMP/x-host" "$E2E_TMP/x-join" "$E2E_TMP/x-third"
  E2E_TMP=$E2E_TMP/x-host start_x
  HOST_DISPLAY=$DISPLAY
  XPIDS+=("$XVFB_PID")
  E2E_TMP=$E2E_TMP/x-join start_x
  JOIN_DISPLAY=$DISPLAY
  XPIDS+=("$XVFB_PID")
  E2E_TMP=$E2E_TMP/x-third start_x
  THIRD_DISPLAY=$DISPLAY
  XPIDS+=("$XVFB_PID")
  XVFB_PID=""
}

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
# on SIDE CMD...: runs CMD against that side's X server ("host", "join" or "third").
on() {
  local d=$HOST_DISPLAY
  [ "$1" = join ] && d=$JOIN_DISPLAY
  [ "$1" = third ] && d=$THIRD_DISPLAY
  shift
  DISPLAY=$d "$@"
}
snap() { on "$1" shot "$2"; }  # snap SIDE NAME

# status_shown NAME: the photograph shows words in the band just below the field,
# where the status line goes on this screen (scale 1, 184 pixels below the field):
# pixels of the lettering's colour, white or black against the clear colour. The
# field's shadow reaches into the band in a match, but is never that colour.
status_shown() {
  local r g b ink="255 255 255"
  read -r r g b <<<"$(bg_colour "$1")"
  [ $((r * 299 + g * 587 + b * 114)) -gt 127000 ] && ink="0 0 0"
  [ "$(count_colour "$1" 312 586 711 620 "$ink")" -gt 20 ]
}

# told_at_menu WORDS ARGS...: a copy started with ARGS on the third screen
# says WORDS on its terminal once, goes on, and shows words below the field at
# its menu (a refusal leaves the game playing alone); then it is stopped.
told_at_menu() {
  local side=third words=$1 told_pid err=$E2E_TMP/told.err
  shift
  DISPLAY=$THIRD_DISPLAY env "${ENVS[@]}" "$GAME" "$@" >/dev/null 2>"$err" &
  told_pid=$!
  _told_said() {
    alive "$told_pid" || fail "'$*' ended: $(cat "$err")"
    grep -q "$words" "$err" && return 0
    # a joiner's own conclusions, when they are not what was awaited
    ! grep -q "did not answer as Antipodes\|no game is waiting at" "$err" ||
      fail "'$*' said other than '$words': $(tail -n 3 "$err")"
  }
  _told_window() { on "$side" xdotool search --pid "$told_pid" >/dev/null 2>&1; }
  _told_shown() {
    alive "$told_pid" || fail "'$*' ended after saying '$words': $(cat "$err")"
    snap "$side" told && menu_view told >/dev/null && status_shown told
  }
  # (a joiner gives up on a silent host after 15 s of its own, once its window is up)
  wait_for 30 "'$*' saying '$words'" _told_said
  wait_for 10 "the window of '$*'" _told_window
  on "$side" xdotool mousemove 20 20 click 1 # cut the intro short
  wait_for 20 "'$*' at its menu, saying so" _told_shown
  [ "$(grep -c "$words" "$err")" = 1 ] || fail "'$*' said '$words' more than once: $(cat "$err")"
  kill -KILL "$told_pid"
  wait "$told_pid" 2>/dev/null
}
