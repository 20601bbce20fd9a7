# Two copies of the game on one machine, each under its own X server, for the
# network tests and the network delay figures. Sourced after lib.sh (and before
# bad_path.sh), not run. The copies' PIDs are in HOST_PID and JOIN_PID, a relay
# the test starts in RELAY_PID; a copy's terminal lines go to $E2E_TMP/host.out
# and host.err (join.out, join.err). Sourcing it makes cleanup_two_screens the
# EXIT trap.

ENVS=(SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11)
XPIDS=() HOST_PID="" JOIN_PID="" RELAY_PID=""

# cleanup_two_screens [STATUS]: ends the copies, the relay and the X servers,
# then the bad path's namespaces where the test made them (bad_path.sh), then
# the rest (lib.sh's cleanup): each after what runs in it.
cleanup_two_screens() {
  local status=${1:-$?} p
  for p in $HOST_PID $JOIN_PID $RELAY_PID; do kill -KILL "$p" 2>/dev/null; done
  for p in "${XPIDS[@]}"; do kill "$p" 2>/dev/null; done
  declare -F bad_path_end >/dev/null && bad_path_end
  cleanup "$status"
}
trap cleanup_two_screens EXIT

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
# copy_alive SIDE ("host" or "join"): fails, naming the copy and its exit status,
# unless that side's copy runs. both_alive: both do.
copy_alive() {
  local pid=$HOST_PID name=host
  [ "$1" = join ] && pid=$JOIN_PID name=joiner
  alive "$pid" && return 0
  [ -n "$pid" ] || fail "the $name is not running"
  wait "$pid"
  fail "the $name ended (status $?): $(tail -n 5 "$E2E_TMP/$1.err")"
}
both_alive() { copy_alive host && copy_alive join; }

# on SIDE CMD...: runs CMD against that side's X server ("host", "join" or "third").
on() {
  local d=$HOST_DISPLAY
  [ "$1" = join ] && d=$JOIN_DISPLAY
  [ "$1" = third ] && d=$THIRD_DISPLAY
  shift
  DISPLAY=$d "$@"
}
snap() { on "$1" shot "$2"; }  # snap SIDE NAME
# window_on SIDE: that side's copy runs and has its window up on its screen.
window_on() {
  local pid=$HOST_PID
  [ "$1" = join ] && pid=$JOIN_PID
  copy_alive "$1" && on "$1" xdotool search --pid "$pid" >/dev/null 2>&1
}

# start_copy SIDE ARG...: a copy of $GAME with those arguments on that side's
# screen ("host" or "join"), its terminal lines in $E2E_TMP/SIDE.out and
# SIDE.err, its PID in HOST_PID or JOIN_PID. start_copy_in NS SIDE ARG...: the
# same in the network namespace NS.
start_copy() { start_copy_in "" "$@"; }
start_copy_in() {
  local ns=$1 side=$2 display=$HOST_DISPLAY var=HOST_PID
  shift 2
  [ "$side" = join ] && display=$JOIN_DISPLAY var=JOIN_PID
  local -a run=()
  [ -n "$ns" ] && run=(ip netns exec "$ns")
  "${run[@]}" env DISPLAY="$display" "${ENVS[@]}" "$GAME" "$@" >"$E2E_TMP/$side.out" 2>"$E2E_TMP/$side.err" &
  printf -v "$var" '%s' "$!"
}
# said SIDE PATTERN: that side's copy has printed a line matching PATTERN (grep)
# on its standard output.
said() { grep -q "$2" "$E2E_TMP/$1.out"; }

# host_join_code, host_room_link: what the host said on its terminal for a
# player to join it by, directly ("Join code: K7QX2M") or through a relay
# ("Room link: ..."); empty until it has said so.
host_join_code() { sed -n 's/.*Join code: \([A-Z0-9]*\).*/\1/p' "$E2E_TMP/host.out" | head -n 1; }
host_room_link() { sed -n 's/^Room link: //p' "$E2E_TMP/host.out" | head -n 1; }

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
    grep -q "did not answer as Antipodes\|no game is waiting at" "$err" &&
      fail "'$*' said other than '$words': $(tail -n 3 "$err")"
    return 1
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
  local times
  times=$(grep -c "$words" "$err")
  [ "$times" = 1 ] || fail "'$*' said '$words' $times times: $(cat "$err")"
  kill -KILL "$told_pid"
  wait "$told_pid" 2>/dev/null
}

# --- the menu and the match, as both screens show them --------------------------------
# menu_on SIDE [cut]: both copies run and the side shows its faded-in menu (its
# view in ROT_<side>); until then, with "cut", a click in the screen's corner
# cuts its intro short, however far it has come.
menu_on() {
  both_alive
  local view rot
  snap "$1" "menu-$1"
  if ! view=$(menu_view "menu-$1"); then
    [ "${2:-}" = cut ] && on "$1" xdotool mousemove 20 20 click 1
    return 1
  fi
  read -r rot _ <<<"$view"
  printf -v "ROT_$1" '%s' "$rot"
}
in_match() { snap "$1" "match-$1" && shows_match "match-$1"; }  # in_match SIDE
# escape_to_menus SIDE SECONDS: Escape on that side's screen brings both copies
# back to their menus, each within SECONDS.
escape_to_menus() {
  on "$1" xdotool key Escape
  wait_for "$2" "the host's menu after Escape" menu_on host
  wait_for "$2" "the joiner's menu after Escape" menu_on join
}
# start_match_on SIDE SECONDS: clicks the two-player plate on the side's menu (as
# menu_on last read it) and waits up to SECONDS for the match on each screen.
start_match_on() {
  local rot=ROT_$1 p
  p=$(canvas_px 200 292 "${!rot}")
  on "$1" click ${p% *} ${p#* }
  wait_for "$2" "the match on the host" in_match host
  wait_for "$2" "the match on the joiner" in_match join
}

# field_diff A B: how many pixels of the 400 x 400 field differ between two PNGs
# (photographs at scale 1 of a 1024 x 768 screen).
field_diff() {
  /usr/bin/convert "$1" -crop 400x400+312+184 +repage "$E2E_TMP/diff-a.png"
  /usr/bin/convert "$2" -crop 400x400+312+184 +repage "$E2E_TMP/diff-b.png"
  /usr/bin/compare -metric AE "$E2E_TMP/diff-a.png" "$E2E_TMP/diff-b.png" null: 2>&1 | awk '{print int($1)}'
}
# fields_differ NAME: photographs both screens, kept as NAME-host.png and
# NAME-join.png, and sets DIFFER to how many pixels of the field differ between
# the host's turned half a turn and the joiner's (each screen is turned for its
# own team: one field on both shows as next to none).
fields_differ() {
  snap host "$1-host" && snap join "$1-join" || return 1
  keep_png "$1-host" "$E2E_TMP/$1-host.png" && keep_png "$1-join" "$E2E_TMP/$1-join.png" || return 1
  /usr/bin/convert "$E2E_TMP/$1-host.png" -rotate 180 "$E2E_TMP/$1-host-turned.png"
  # (its status is compare's: 1 where the pictures differ at all)
  DIFFER=$(field_diff "$E2E_TMP/$1-host-turned.png" "$E2E_TMP/$1-join.png") || true
}
# same_field: both copies run and both screens show one field (under 2000
# pixels differ); the photographs stay as end-host.png and end-join.png.
same_field() { both_alive && fields_differ end && [ "$DIFFER" -lt 2000 ]; }

# fire_both: both players click FIRE on the bar at the bottom of their own
# screen; only the one on turn is answered.
fire_both() {
  local p
  p=$(canvas_px 200 381 0)
  on host click ${p% *} ${p#* }
  on join click ${p% *} ${p#* }
}
# field_changed SIDE BEFORE.png: the side's field now differs from the photograph
# BEFORE.png in more than 20 pixels (a shot has shown); the photograph stays as
# after-SIDE.png.
field_changed() {
  snap "$1" "after-$1"
  keep_png "after-$1" "$E2E_TMP/after-$1.png"
  [ "$(field_diff "$2" "$E2E_TMP/after-$1.png")" -gt 20 ]
}

# fire_turns TURNS: a match played for TURNS turns (fire_both each turn). Before
# each turn both screens show the same field (up to 20 s), the shot then shows
# on the host's (up to 10 s), and neither copy has said "out of sync".
fire_turns() {
  local turn
  for turn in $(seq "$1"); do
    wait_for 20 "the same field on both screens before turn $turn" same_field
    cp "$E2E_TMP/end-host.png" "$E2E_TMP/before-host.png"
    fire_both
    wait_for 10 "the shot of turn $turn" field_changed host "$E2E_TMP/before-host.png"
    grep -q "out of sync" "$E2E_TMP/host.err" "$E2E_TMP/join.err" && fail "out of sync on turn $turn"
  done
}
