#!/usr/bin/env bash
# Random input for the real game, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, on a private X server: clicks (on the menu plates, the
# HUD buttons, the aim marker and anywhere else), drags, taps and holds of every key
# the game reads, in the intro, the menu, matches of every kind and, in runs long
# enough for the menu's idle time, attract matches. The game is started again
# whenever it ends normally (Escape in the menu, the EXIT plate).
#
#   scripts/random_input.sh SECONDS [BINARY]
#
# Without BINARY the sanitizer build is made in build/asan first. RANDOM_SEED=n
# repeats a run's choices. Fails on a crash, on a sanitizer report, on a non-zero
# exit status, on a hang (the help labels, held H, do not appear within 10 s; the
# process uses no CPU for five seconds; SIGTERM does not end it within 10 s)
# and when the game ends other than through its own exits.
# Needs (Debian): xvfb xdotool imagemagick x11-utils.
set -u
REPO=$(cd "$(dirname "$0")/.." && pwd)
DURATION=${1:?usage: random_input.sh SECONDS [BINARY]}
GAME=${2:-}
source "$REPO/tests/e2e/lib.sh"
need awk od /usr/bin/convert
case "$DURATION" in '' | *[!0-9]*) fail "SECONDS must be a whole number, not '$DURATION'" ;; esac

if [ -z "$GAME" ]; then
  note "building the sanitizer build in $REPO/build/asan"
  build_sanitized "$REPO" "$REPO/build/asan"
  GAME="$REPO/build/asan/antipodes"
fi
[ -x "$GAME" ] || fail "no game binary at $GAME"
grep -q -a -m1 __asan_init "$GAME" || note "warning: $GAME is not built with the sanitizers"

SEED=${RANDOM_SEED:-$(($(date +%s) % 32768))}
RANDOM=$SEED
SAN_ENV=(ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_VIDEODRIVER=x11)
SUMMARY_SHOWN=""

# --- counters for the closing line -------------------------------------------------
STARTS=0 NORMAL_ENDS=0 ACTIONS=0 CLICKS=0 DRAGS=0 AIM_DRAGS=0 KEYS=0 ESCAPES=0
PROBES=0 PROBE_MAX_MS=0 ATTRACT_SEEN=0 ATTRACT_MISSED=0
declare -A KIND_STARTED=([one_player_team1]=0 [two_players]=0 [one_player_team0]=0)
HELD_KEYS=()

summary() {
  local kinds
  kinds="1P top team ${KIND_STARTED[one_player_team1]}, 2P ${KIND_STARTED[two_players]}, 1P bottom team ${KIND_STARTED[one_player_team0]}"
  echo "-- seed $SEED; $STARTS game starts, $NORMAL_ENDS normal ends; $ACTIONS actions ($CLICKS clicks," \
    "$DRAGS drags, $AIM_DRAGS aim drags, $KEYS key presses, $ESCAPES Escapes)"
  echo "-- matches started from the plates: $kinds; attract matches seen $ATTRACT_SEEN (missed $ATTRACT_MISSED)"
  echo "-- $PROBES liveness probes, slowest answer ${PROBE_MAX_MS} ms"
}

release_all() {
  local k
  for k in "${HELD_KEYS[@]}"; do xdotool keyup "$k" 2>/dev/null; done
  HELD_KEYS=()
  xdotool mouseup 1 2>/dev/null
}

on_exit() {
  local status=$?
  release_all
  [ "$ACTIONS" -gt 0 ] && [ -z "$SUMMARY_SHOWN" ] && summary
  cleanup "$status"  # keeps the logs and photographs of a failed run
}
trap on_exit EXIT

TRACE="$E2E_TMP/trace.log"
trace() { echo "$(date +%T.%N | cut -c1-12) $*" >>"$TRACE"; }
rnd() { R=$((RANDOM % $1)); }  # sets R to 0..N-1 (never in a subshell: it would repeat)
pause_ms() { sleep "$(awk -v m="$1" 'BEGIN{printf "%.3f", m / 1000}')"; }

# --- the game's runs ---------------------------------------------------------------
RUN=0
GAME_T0=0
launch() {
  RUN=$((RUN + 1))
  STARTS=$((STARTS + 1))
  start_game "$GAME" "${SAN_ENV[@]}"
  wait_window
  GAME_T0=$(now_ms)
  trace "run $RUN started, pid $GAME_PID"
  LAST_CPU=$(cpu_ticks "$GAME_PID")
  LAST_CPU_T=$GAME_T0
}

check_log() {  # check_log FILE WHAT
  local report
  report=$(sanitizer_report "$1")
  [ -z "$report" ] || fail "sanitizer report in $2: $report"
}

# The game has ended by itself: it must have ended with status 0 and a clean log;
# then it is started again.
after_end() {
  local status=0
  wait "$GAME_PID" || status=$?
  GAME_PID=""
  release_all
  cp "$E2E_TMP/game.err" "$E2E_TMP/run-$RUN.err"
  check_log "$E2E_TMP/run-$RUN.err" "run $RUN"
  [ "$status" -eq 0 ] ||
    fail "run $RUN ended with status $status: $(tail -n 30 "$E2E_TMP/run-$RUN.err")"
  NORMAL_ENDS=$((NORMAL_ENDS + 1))
  trace "run $RUN ended with status 0"
  note "run $RUN ended normally after $((($(now_ms) - GAME_T0) / 1000)) s (Escape or EXIT in the menu); starting again"
  launch
}

ensure_running() { game_alive || after_end; }

# --- where to click ------------------------------------------------------------------
PLATES=("140 292" "174 292" "200 292" "226 292" "260 292")  # exit, 1P top, 2P, 1P bottom, flip
HUD_X=(25 174 200 225 374)                                 # EXIT, walk left, FIRE, walk right, FLIP
HUD_Y=(18 381)                                             # the bars of team 1 and team 0

# to_screen X Y [ROT MODE]: sets PX PY; without ROT and MODE both are chosen at random.
to_screen() {
  local rot=${3:-} mode=${4:-} p
  if [ -z "$rot" ]; then rnd 2; rot=$((R * 180)); fi
  if [ -z "$mode" ]; then rnd 5; if [ "$R" -eq 0 ]; then mode=2; else mode=4; fi; fi
  p=$(canvas_at "$1" "$2" "$rot" "$mode")
  PX=${p% *}
  PY=${p#* }
}

jitter() { rnd $((2 * $1 + 1)); J=$((R - $1)); }

# pick_point [plates|hud|any]: sets PX PY on a target of that kind (default: any kind).
pick_point() {
  local kind=${1:-} x y
  if [ -z "$kind" ]; then
    rnd 100
    if [ "$R" -lt 20 ]; then kind=plates; elif [ "$R" -lt 50 ]; then kind=hud
    elif [ "$R" -lt 80 ]; then kind=canvas; else kind=screen; fi
  fi
  case $kind in
    plates)
      rnd ${#PLATES[@]}; read -r x y <<<"${PLATES[$R]}"
      jitter 4; x=$((x + J)); jitter 4; y=$((y + J))
      to_screen "$x" "$y" ;;
    hud)
      rnd ${#HUD_X[@]}; x=${HUD_X[$R]}; rnd 2; y=${HUD_Y[$R]}
      jitter 4; x=$((x + J)); jitter 5; y=$((y + J))
      to_screen "$x" "$y" ;;
    canvas)
      rnd 400; x=$R; rnd 400; y=$R
      to_screen "$x" "$y" ;;
    *)
      rnd "$E2E_W"; PX=$R; rnd "$E2E_H"; PY=$R ;;
  esac
}

# --- actions ---------------------------------------------------------------------------
GAME_KEYS=(Return space 0 1 2 3 4 5 6 7 8 9 h F1 f F10 t g v b c n Shift_L Left Right Up Down
  a x Tab Shift_R Control_L)
HOLD_KEYS=(h F1 t g v b c n Shift_L Left Right Shift_L Left Right space Return)

do_click() {
  pick_point "$@"
  trace "click $PX $PY"
  xdotool mousemove "$PX" "$PY" mousedown 1
  rnd 120; pause_ms $((10 + R))
  xdotool mouseup 1
  CLICKS=$((CLICKS + 1))
}

do_hold_click() {  # press and hold: walk buttons walk while held
  rnd 3
  if [ "$R" -eq 0 ]; then pick_point; else pick_point hud; fi
  rnd 1400
  trace "hold the button at $PX $PY for $((150 + R)) ms"
  xdotool mousemove "$PX" "$PY" mousedown 1
  pause_ms $((150 + R))
  xdotool mouseup 1
  CLICKS=$((CLICKS + 1))
}

do_drag() {  # DRAG_FROM_X/Y set: from there; else from a random point
  local x y n i
  if [ -n "${DRAG_FROM_X:-}" ]; then PX=$DRAG_FROM_X; PY=$DRAG_FROM_Y; else pick_point; fi
  x=$PX y=$PY
  trace "drag from $x $y"
  xdotool mousemove "$x" "$y" mousedown 1
  rnd 8; n=$((2 + R))
  for i in $(seq 1 "$n"); do
    jitter 60; x=$((x + J)); jitter 60; y=$((y + J))
    [ "$x" -lt 0 ] && x=0; [ "$y" -lt 0 ] && y=0
    [ "$x" -ge "$E2E_W" ] && x=$((E2E_W - 1)); [ "$y" -ge "$E2E_H" ] && y=$((E2E_H - 1))
    rnd 80; pause_ms $((15 + R))
    xdotool mousemove "$x" "$y"
  done
  rnd 300; pause_ms "$R"
  xdotool mouseup 1
  DRAGS=$((DRAGS + 1))
}

# In a match with a human on turn the aim marker and the selection marker are the only
# things in the clear colour inside the field: grab there and pull the aim about.
do_aim_drag() {
  local mode box w h x0 y0 cx cy cw ch bg
  shot aim
  shows_match aim || return 0
  mode=$(match_mode aim)
  if [ "$mode" = 4 ]; then cx=$(((E2E_W - 400) / 2)); cy=$(((E2E_H - 400) / 2 + 30)); cw=400; ch=340
  else cx=$(((E2E_W - E2E_H) / 2)); cy=$((30 * E2E_H / 400)); cw=$E2E_H; ch=$((340 * E2E_H / 400)); fi
  bg=$(bg_colour aim | tr ' ' ',')
  box=$(/usr/bin/convert -size "${E2E_W}x${E2E_H}" -depth 8 "rgb:$E2E_TMP/aim.rgb" \
    -crop "${cw}x${ch}+${cx}+${cy}" +repage -fill black +opaque "rgb($bg)" -format "%@" info: 2>/dev/null)
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x0=${BASH_REMATCH[3]} y0=${BASH_REMATCH[4]}
  # Nothing in the clear colour (the box is then the whole crop or a single pixel),
  # or a trail across the field: no marker to grab.
  { [ "$w" -le 1 ] || [ "$w" -gt 120 ] || [ "$h" -gt 120 ]; } && return 0
  rnd "$w"; DRAG_FROM_X=$((cx + x0 + R))
  rnd "$h"; DRAG_FROM_Y=$((cy + y0 + R))
  do_drag
  DRAG_FROM_X="" DRAG_FROM_Y=""
  AIM_DRAGS=$((AIM_DRAGS + 1))
  rnd 3; [ "$R" -eq 0 ] && { xdotool key space; KEYS=$((KEYS + 1)); }
  return 0
}

do_key() {
  rnd ${#GAME_KEYS[@]}
  trace "key ${GAME_KEYS[$R]}"
  xdotool key --delay 30 "${GAME_KEYS[$R]}"
  KEYS=$((KEYS + 1))
}

do_hold_key() {  # one or two keys held together for up to 1.5 s
  local k1 k2=""
  rnd ${#HOLD_KEYS[@]}; k1=${HOLD_KEYS[$R]}
  rnd 4; [ "$R" -eq 0 ] && { rnd ${#HOLD_KEYS[@]}; k2=${HOLD_KEYS[$R]}; [ "$k2" = "$k1" ] && k2=""; }
  xdotool keydown "$k1"; HELD_KEYS+=("$k1")
  [ -n "$k2" ] && { xdotool keydown "$k2"; HELD_KEYS+=("$k2"); }
  rnd 1500
  trace "hold ${HELD_KEYS[*]} for $((50 + R)) ms"
  pause_ms $((50 + R))
  release_all
  KEYS=$((KEYS + 1))
}

do_burst() {  # several keys within a frame or two
  local i keys=()
  for i in 1 2 3 4; do rnd ${#GAME_KEYS[@]}; keys+=("${GAME_KEYS[$R]}"); done
  trace "keys ${keys[*]}"
  xdotool key --delay 5 "${keys[@]}"
  KEYS=$((KEYS + 4))
}

do_escape() { trace "key Escape"; xdotool key Escape; ESCAPES=$((ESCAPES + 1)); }
do_move() { pick_point; xdotool mousemove "$PX" "$PY"; }
do_pause() { rnd 1500; pause_ms $((100 + R)); }

random_action() {
  ACTIONS=$((ACTIONS + 1))
  rnd 1000
  if [ "$R" -lt 230 ]; then do_click
  elif [ "$R" -lt 290 ]; then do_hold_click
  elif [ "$R" -lt 360 ]; then do_drag
  elif [ "$R" -lt 440 ]; then do_aim_drag
  elif [ "$R" -lt 650 ]; then do_key
  elif [ "$R" -lt 760 ]; then do_hold_key
  elif [ "$R" -lt 790 ]; then do_burst
  elif [ "$R" -lt 805 ]; then do_escape
  elif [ "$R" -lt 870 ]; then do_move
  else do_pause; fi
}

# --- deliberate visits: every kind of match from its plate, and the EXIT plate -----------
KINDS=(one_player_team1 two_players one_player_team0 exit)
KIND_PLATE=(174 200 226 140)
NEXT_KIND=0
visit_plate() {
  local view rot mode kind
  # Only a menu at rest (two photographs in a row agree): see menu_at_rest.
  rm -f "$E2E_TMP/menu.last.rgb"
  shot menu
  menu_view menu >/dev/null || return 0
  still menu
  shot menu
  menu_at_rest menu || { trace "visit put off: the menu is moving"; return 0; }
  rot=$ROT mode=$MODE
  kind=${KINDS[$NEXT_KIND]}
  trace "visit: the menu shows at rotation $rot in mode $mode; plate $kind"
  to_screen "${KIND_PLATE[$NEXT_KIND]}" 292 "$rot" "$mode"
  xdotool mousemove "$PX" "$PY" mousedown 1
  pause_ms 40
  xdotool mouseup 1
  CLICKS=$((CLICKS + 1))
  if [ "$kind" = exit ]; then
    # The EXIT plate ends the program at once (the leak check at exit takes a moment);
    # the main loop sees the end and starts the game again.
    poll 20 eval '! game_alive'
    NEXT_KIND=0
    if game_alive; then
      shot exit
      # The attract match may have started just before the click, which then ended it.
      shows_match exit || { keep_png exit "$E2E_TMP/exit.png"; fail "the EXIT plate did not end the game (run $RUN)"; }
      trace "the EXIT click met an attract match"
    fi
    return 0
  fi
  if poll 10 _shot_shows started shows_match; then
    KIND_STARTED[$kind]=$((KIND_STARTED[$kind] + 1))
    NEXT_KIND=$((NEXT_KIND + 1))
  fi
}

# --- is it alive? -----------------------------------------------------------------------
# Holding H draws the red help labels over the next frame, in the menu and in a match
# alike. They show within a frame or two; a game that shows none for 10 s has hung
# (the slowest answer is reported). The intro draws no labels, so the first seconds
# of a run are left alone.
probe() {
  local t0 t red
  [ $(($(now_ms) - GAME_T0)) -lt 8000 ] && return 0
  PROBES=$((PROBES + 1))
  xdotool keydown h; HELD_KEYS+=(h)
  t0=$(now_ms)
  while :; do
    shot probe
    t=$(($(now_ms) - t0))
    red=$(red_pixels probe)
    [ "$red" -gt 0 ] && break
    if [ "$t" -gt 10000 ]; then
      release_all
      game_alive || return 0  # it ended meanwhile: after_end looks at how
      keep_png probe "$E2E_TMP/hang.png"
      fail "no frame within 10 s: holding H showed no help labels for $t ms (run $RUN)"
    fi
  done
  release_all
  [ "$t" -gt "$PROBE_MAX_MS" ] && PROBE_MAX_MS=$t
  trace "probe: help labels after $t ms"
  # A process that is blocked for good uses no CPU; one that runs 60 frames a second does.
  local cpu now
  cpu=$(cpu_ticks "$GAME_PID")
  now=$(now_ms)
  if [ "$cpu" -gt "$LAST_CPU" ]; then
    LAST_CPU=$cpu
    LAST_CPU_T=$now
  elif [ $((now - LAST_CPU_T)) -gt 5000 ]; then
    fail "the game used no CPU for $(((now - LAST_CPU_T) / 1000)) s (run $RUN)"
  fi
}

shows_no_match() { ! shows_match "$1"; }

# --- attract mode: the menu left alone for its idle time ------------------------------------
attract_stretch() {
  local i t0 keys=(1 2 3 4 5 6 7 8 9 0 f F10 Return)
  note "idle stretch: the menu left without plate clicks until its attract match starts"
  release_all
  for i in 1 2 3; do
    shot idle
    shows_match idle || break
    xdotool key Escape
    ESCAPES=$((ESCAPES + 1))
    poll 10 _shot_shows idle shows_no_match
  done
  t0=$(now_ms)
  while [ $(($(now_ms) - t0)) -lt 45000 ]; do
    ensure_running
    pause_ms 2000
    rnd 3
    if [ "$R" -eq 0 ]; then rnd ${#keys[@]}; xdotool key "${keys[$R]}"; KEYS=$((KEYS + 1)); fi
    probe
    shot idle
    if shows_match idle; then
      ATTRACT_SEEN=$((ATTRACT_SEEN + 1))
      note "attract match after $((($(now_ms) - t0) / 1000)) s of the idle stretch; keys only for a while"
      t0=$(now_ms)
      while [ $(($(now_ms) - t0)) -lt 6000 ]; do
        ensure_running
        rnd 2
        if [ "$R" -eq 0 ]; then do_key; else do_hold_key; fi
        ACTIONS=$((ACTIONS + 1))
      done
      return 0
    fi
  done
  ATTRACT_MISSED=$((ATTRACT_MISSED + 1))
  note "warning: no attract match seen in 45 s of the menu"
}

# --- the run --------------------------------------------------------------------------------
start_x
note "random input for $DURATION s on $DISPLAY, seed $SEED, game $GAME"
launch
T_END=$(($(now_ms) + DURATION * 1000))
NEXT_PROBE=0 NEXT_VISIT=0
NEXT_ATTRACT=$(($(now_ms) + 60000))
[ "$DURATION" -lt 120 ] && NEXT_ATTRACT=$((T_END + 1))
while [ "$(now_ms)" -lt "$T_END" ]; do
  ensure_running
  t=$(now_ms)
  if [ "$t" -ge "$NEXT_ATTRACT" ] && [ $((T_END - t)) -gt 50000 ]; then
    attract_stretch
    NEXT_ATTRACT=$(($(now_ms) + 150000))
    continue
  fi
  if [ "$t" -ge "$NEXT_PROBE" ]; then
    probe
    rnd 3000; NEXT_PROBE=$(($(now_ms) + 2500 + R))
    continue
  fi
  if [ "$t" -ge "$NEXT_VISIT" ] && [ $((t - GAME_T0)) -gt 6000 ]; then
    visit_plate
    rnd 6000; NEXT_VISIT=$(($(now_ms) + 4000 + R))
    continue
  fi
  random_action
done

# --- the end: SIGTERM must end it, cleanly ------------------------------------
release_all
ensure_running
stop_game 10
cp "$E2E_TMP/game.err" "$E2E_TMP/run-$RUN.err"
[ "$STOP_STATUS" = killed ] && fail "hang: SIGTERM did not end the game within 10 s (run $RUN)"
check_log "$E2E_TMP/run-$RUN.err" "run $RUN"
[ "$STOP_STATUS" = 0 ] || fail "SIGTERM gave exit status $STOP_STATUS (run $RUN): $(tail -n 30 "$E2E_TMP/run-$RUN.err")"
summary
SUMMARY_SHOWN=1
note "SIGTERM ended the last run after $STOP_MS ms"
echo "PASS: random input for $DURATION s: no crash, no hang, no sanitizer report"
