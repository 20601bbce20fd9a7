# Two copies of the game on one machine, each under its own X server, for the
# network tests. Sourced after lib.sh, not run. The test keeps XPIDS (the servers'
# PIDs, for its clean-up) and HOST_PID / JOIN_PID.

ENVS=(SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11)

# start_two_screens: one X server for the host, one for the joiner; their displays in
# HOST_DISPLAY and JOIN_DISPLAY.
start_two_screens() {
  mkdir -p "$E2E_TMP/x-host" "$E2E_TMP/x-join"
  E2E_TMP=$E2E_TMP/x-host start_x
  HOST_DISPLAY=$DISPLAY
  XPIDS+=("$XVFB_PID")
  E2E_TMP=$E2E_TMP/x-join start_x
  JOIN_DISPLAY=$DISPLAY
  XPIDS+=("$XVFB_PID")
  XVFB_PID=""
}

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
# on SIDE CMD...: runs CMD against that side's X server ("host" or "join").
on() {
  local d=$HOST_DISPLAY
  [ "$1" = join ] && d=$JOIN_DISPLAY
  shift
  DISPLAY=$d "$@"
}
snap() { on "$1" shot "$2"; }  # snap SIDE NAME
