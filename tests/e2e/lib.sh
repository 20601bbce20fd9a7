# Shared helpers of the end-to-end tests: a private X server, the game under it,
# photographs of the screen and the pixels in them, and waits for what the screen, the
# sound file or the process shows. Sourced, not run.
# Needs (Debian): xvfb xdotool imagemagick x11-utils sox.

E2E_W=${E2E_W:-1024}
E2E_H=${E2E_H:-768}
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/antipodes-e2e.XXXXXX")
GAME_PID=""

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || fail "missing tool '$tool' (./build.sh test installs it)"
  done
}

# cleanup [STATUS]: ends the game, the window manager and the X server. After a failure the photographs
# (as PNG too) and logs are kept, and the directory is named.
cleanup() {
  local status=${1:-$?} f
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  stop_x
  wait 2>/dev/null
  if [ "$status" -eq 0 ]; then
    rm -rf "$E2E_TMP"
    return 0
  fi
  for f in "$E2E_TMP"/*.rgb; do
    [ -e "$f" ] && /usr/bin/convert -size "${E2E_W}x${E2E_H}" -depth 8 "rgb:$f" "${f%.rgb}.png" 2>/dev/null
  done
  echo "-- photographs and logs kept in $E2E_TMP" >&2
  return 0
}
trap cleanup EXIT

# start_x: Xvfb of E2E_W x E2E_H on a display of its own; exports DISPLAY. stop_x
# [SIGNAL]: ends it (KILL for a crash). start_wm, stop_wm: a window manager on it.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/private_x.sh"

# seen_within SECONDS WHAT CMD...: photographs the screen as "now" until CMD succeeds
# (wait_for with a photograph before each try). A test that reads more off each
# photograph first (a window's geometry, say) defines after_shot.
seen_within() {
  local secs=$1 what=$2
  shift 2
  wait_for "$secs" "$what" _seen_now "$@"
}
_seen_now() { shot now && after_shot && "$@" >/dev/null; }
after_shot() { :; }

# start_game BINARY [ENV=VALUE ...] [-- ARG ...]: runs the game (or another program of
# the build) in the background, with those variables and arguments.
start_game() {
  local bin=$1 vars=() args=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
  [ $# -gt 0 ] && { shift; args=("$@"); }
  env "${vars[@]}" "$bin" "${args[@]}" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
  GAME_PID=$!
}

game_alive() { [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; }

# --- waiting for what can be seen ----------------------------------------------------
# Nothing here sleeps for a fixed time to let something happen: every wait polls for a
# condition on the screen, the sound file or the process, up to a deadline in seconds.
# The deadlines are generous (the machine may be small and busy); they only bound how
# long a broken game keeps a test waiting. Polls are E2E_POLL seconds apart.
E2E_POLL=${E2E_POLL:-0.05}

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
# poll SECONDS CMD [ARG...] (scripts/private_x.sh): CMD until it succeeds, or status 1
# at the deadline.
POLL_S=$E2E_POLL

# wait_for SECONDS WHAT CMD [ARG...]: like poll, but fails naming WHAT at the deadline,
# and at once if the game (when one was started) ends meanwhile.
wait_for() {
  local secs=$1 what=$2 end
  shift 2
  end=$(_deadline_us "$secs")
  while :; do
    "$@" && return 0
    if [ -n "$GAME_PID" ] && ! game_alive; then
      fail "the game ended while waiting for $what: $(tail -n 20 "$E2E_TMP/game.err")"
    fi
    [ "${EPOCHREALTIME/./}" -ge "$end" ] && fail "$what: not seen within $secs s"
    sleep "$E2E_POLL"
  done
}

# wait_shot NAME SECONDS WHAT PREDICATE [ARG...]: photographs the screen into NAME
# until "PREDICATE NAME ARG..." holds of the photograph, which is then kept as NAME.
wait_shot() {
  local name=$1 secs=$2 what=$3
  shift 3
  wait_for "$secs" "$what" _shot_shows "$name" "$@"
}
_shot_shows() {
  local name=$1 pred=$2
  shift 2
  shot "$name" && "$pred" "$name" "$@"
}

# pixel_is NAME X Y "R G B" / pixel_is_not NAME X Y "R G B": photograph predicates
# ("R,G,B" is read as well).
pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "${4//,/ }" ]; }
pixel_is_not() { ! pixel_is "$@"; }

# wait_pixel X Y "R G B" SECONDS [NAME]: photographs (into NAME, default "pixel") until
# screen pixel (X, Y) shows that colour.
wait_pixel() {
  wait_shot "${5:-pixel}" "$4" "screen pixel ($1, $2) in colour (${3//,/ })" pixel_is "$1" "$2" "$3"
}

# wait_change NAME SECONDS WHAT: photographs into NAME until the screen differs from the
# photograph NAME already holds.
wait_change() {
  cp "$E2E_TMP/$1.rgb" "$E2E_TMP/$1.before.rgb" || fail "no photograph $1 to compare with"
  wait_shot "$1" "$2" "$3" _differs_from_before
}
_differs_from_before() { ! cmp -s "$E2E_TMP/$1.rgb" "$E2E_TMP/$1.before.rgb"; }

# Waits until the game has a window on the screen.
wait_window() {
  wait_for 30 "a game window" eval 'xdotool search --pid "$GAME_PID" >/dev/null 2>&1'
}

# --- the process ----------------------------------------------------------------------
# proc_state PID: the process's state letter (R, S, T for stopped...), or nothing.
proc_state() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1; }

# wait_stopped SECONDS: until the game is stopped (after SIGSTOP).
wait_stopped() { wait_for "$1" "the game to stop (state T)" eval '[ "$(proc_state "$GAME_PID")" = T ]'; }

# wait_exit SECONDS: waits until the game has ended by itself and sets STOP_STATUS to
# its exit status; status 1 (and the game left running) if it still runs at the
# deadline. Not to be called in a subshell: only this shell can wait for its child.
STOP_STATUS=""
wait_exit() {
  poll "$1" eval '! game_alive' || return 1
  STOP_STATUS=0
  wait "$GAME_PID" || STOP_STATUS=$?
  GAME_PID=""
  return 0
}

# stop_game [SECONDS]: SIGTERM, then waits up to SECONDS (default 10); sets STOP_STATUS
# to the exit status ("killed" if it had to be killed) and STOP_MS to the time it took.
STOP_MS=""
stop_game() {
  local secs=${1:-10} t0
  t0=$(now_ms)
  kill -TERM "$GAME_PID" 2>/dev/null
  if wait_exit "$secs"; then
    STOP_MS=$(($(now_ms) - t0))
    return 0
  fi
  kill -KILL "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=""
  STOP_STATUS=killed
  STOP_MS=$(($(now_ms) - t0))
}

# --- the sound file ---------------------------------------------------------------------
# SDL's disk audio driver writes the mixed sound as raw signed 16-bit stereo at 44100 Hz,
# a buffer at a time, at the pace of real time.
AUDIO_BYTES_PER_S=$((44100 * 2 * 2))

# audio_mark FILE: its size in bytes so far (0 before it exists).
audio_mark() { stat -c %s "$1" 2>/dev/null || echo 0; }

# audio_after SECONDS FROM: the byte offset SECONDS of sound after byte offset FROM.
audio_after() { awk -v f="$2" -v s="$1" -v r="$AUDIO_BYTES_PER_S" 'BEGIN { printf "%d", f + int(s * r / 4) * 4 }'; }

# wait_audio FILE UNTIL SECONDS: until FILE holds at least UNTIL bytes (its sound has
# been written that far).
wait_audio() {
  wait_for "$3" "sound written to byte $2 of $1" _audio_reached "$1" "$2"
}
_audio_reached() { [ "$(audio_mark "$1")" -ge "$2" ]; }

# audio_onset FILE FROM: seconds after byte FROM of the first sample written so far
# whose magnitude is at least 1 % of full scale; nothing if there is none yet.
audio_onset() {
  tail -c +$(($2 + 1)) "$1" 2>/dev/null | od -An -v -td2 -w2 |
    awk -v r="$AUDIO_BYTES_PER_S" '($1 >= 328 || $1 <= -328) { printf "%.3f\n", (NR - 1) * 2 / r; found = 1; exit }'
}

# wait_audio_onset FILE FROM SECONDS: until a sound is heard after byte FROM; sets
# ONSET_S to its time after FROM.
ONSET_S=""
wait_audio_onset() {
  wait_for "$3" "a sound after byte $2 of $1" _heard "$1" "$2"
}
_heard() { ONSET_S=$(audio_onset "$1" "$2"); [ -n "$ONSET_S" ]; }

# audio_rms FILE FROM TO: RMS amplitude (0 to 1) of the sound between two byte offsets.
audio_rms() {
  tail -c +$(($2 + 1)) "$1" | head -c $((($3 - $2) / 4 * 4)) |
    sox -t raw -r 44100 -e signed -b 16 -c 2 - -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}

# shot NAME: photographs the whole screen into $E2E_TMP/NAME.rgb (raw 8-bit RGB).
# On a loaded machine import now and then fails to read the root window (seen as
# "screenshot failed" with the game running fine): it gets three tries, and the
# last one's words when all fail.
shot() {
  need import
  local try err=""
  for try in 1 2 3; do
    err=$(/usr/bin/import -window root -depth 8 "rgb:$E2E_TMP/$1.rgb" 2>&1) && return 0
  done
  fail "screenshot failed: $err"
}
keep_png() {  # keep_png NAME DEST.png
  /usr/bin/convert -size "${E2E_W}x${E2E_H}" -depth 8 "rgb:$E2E_TMP/$1.rgb" "$2"
}

# pixel NAME X Y: prints "R G B" of a screen pixel of a photograph.
pixel() {
  local off=$((($3 * E2E_W + $2) * 3))
  od -An -tu1 -j "$off" -N3 "$E2E_TMP/$1.rgb" | awk '{print $1, $2, $3}'
}

# count_colour NAME X0 Y0 X1 Y1 "R G B": pixels of that exact colour in the box.
count_colour() {
  local name=$1 x0=$2 y0=$3 x1=$4 y1=$5
  read -r r g b <<<"$6"
  /usr/bin/convert -size "${E2E_W}x${E2E_H}" -depth 8 "rgb:$E2E_TMP/$name.rgb" \
    -crop "$((x1 - x0 + 1))x$((y1 - y0 + 1))+$x0+$y0" +repage -depth 8 rgb:- 2>/dev/null |
    od -An -v -tu1 -w3 | awk -v r="$r" -v g="$g" -v b="$b" '$1 == r && $2 == g && $3 == b {n++} END {print n + 0}'
}

click() {  # click X Y
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool mousedown 1
  sleep 0.08
  xdotool mouseup 1
}
key() { xdotool key --delay 80 "$@"; }

# Canvas point to screen pixel at scale 1 (mode 4 on a 1024 x 768 screen), with
# the picture upright (rot 0) or upside down (rot 180).
canvas_px() {  # canvas_px X Y ROT -> "PX PY"
  local mx=$(((E2E_W - 400) / 2)) my=$(((E2E_H - 400) / 2))
  if [ "$3" = 0 ]; then echo "$((mx + $1)) $((my + $2))"; else echo "$((mx + 399 - $1)) $((my + 399 - $2))"; fi
}

# --- reading the game's state from a photograph --------------------------------------
# For drivers that do not know what the game shows at a given moment (random input,
# faults). Scaling mode 4 is the whole-number scale (1 on a 1024 x 768 screen), mode 2
# the exact fit.

# canvas_at X Y ROT MODE -> "PX PY": the screen pixel showing canvas pixel (X, Y) with
# the picture upright (ROT 0) or upside down (ROT 180), in scaling mode MODE (4 or 2).
canvas_at() {
  awk -v x="$1" -v y="$2" -v rot="$3" -v mode="$4" -v w="$E2E_W" -v h="$E2E_H" 'BEGIN {
    s = (w < h ? w : h) / 400
    if (mode == 4) { s = int(s); if (s < 1) s = 1 }
    mx = (w / s - 400) / 2; my = (h / s - 400) / 2
    if (mode == 4) { mx = int(mx); my = int(my) }
    cx = x + 0.5; cy = y + 0.5
    if (rot == 180) { cx = 400 - cx; cy = 400 - cy }
    printf "%d %d\n", (cx + mx) * s, (cy + my) * s
  }'
}

# A game window smaller than the screen (under a window manager, or resized from
# outside), its X id in WIN. window_geometry: sets WX WY WW WH, the window's place
# on the screen and its size (status 1 while it cannot be read). window_at X Y ROT
# MODE -> "PX PY": the screen pixel showing canvas pixel (X, Y) in the window, as
# window_geometry last read it.
window_geometry() {
  local out
  out=$(xwininfo -id "$WIN" 2>/dev/null) || return 1
  WX=$(echo "$out" | awk '/Absolute upper-left X/ {print $NF}')
  WY=$(echo "$out" | awk '/Absolute upper-left Y/ {print $NF}')
  WW=$(echo "$out" | awk '/^ *Width:/ {print $NF}')
  WH=$(echo "$out" | awk '/^ *Height:/ {print $NF}')
  [ -n "$WW" ]
}
window_at() {
  local p
  p=$(E2E_W=$WW E2E_H=$WH canvas_at "$@")
  echo "$((WX + ${p% *})) $((WY + ${p#* }))"
}

# bg_colour NAME: the clear colour (palette colour 2), from the screen's corner.
bg_colour() { pixel "$1" 2 2; }

# The colour schemes of the digit keys, colours 0, 1 and 2 as "R G B" each.
E2E_SCHEMES=(
  "239 239 255|127 127 143|0 0 16"
  "255 255 255|0 0 0|127 127 127"
  "0 84 166|0 0 0|191 191 191"
  "0 88 38|244 154 193|127 127 127"
  "237 28 36|13 0 76|255 242 0"
  "255 255 255|158 11 15|31 31 31"
  "191 191 191|0 0 0|0 84 166"
  "255 247 153|0 0 16|158 11 15"
  "242 101 34|13 0 76|0 116 107"
  "255 255 255|0 166 81|31 31 31"
)

# shows_match NAME: true if the photograph shows a match. The terrain fills the whole
# canvas; these four points lie on the canvas in both scaling modes but outside the
# menu picture and the credits image in either, so there they show the clear colour.
shows_match() {
  local bg p
  bg=$(bg_colour "$1")
  for p in "320 300" "320 470" "703 300" "703 470"; do
    [ "$(pixel "$1" $p)" != "$bg" ] && return 0
  done
  return 1
}

# match_mode NAME -> 4 or 2: the scaling mode of a photographed match (in mode 4 the
# screen's left margin, in mode 2 the terrain, is at x 300).
match_mode() {
  if [ "$(pixel "$1" 300 384)" = "$(bg_colour "$1")" ]; then echo 4; else echo 2; fi
}

# menu_view NAME -> "ROT MODE": how a fully faded-in menu is shown (any colour
# scheme); fails if the photograph shows no such menu. The head-up figure (colour 1)
# covers canvas point (175, 180) and its dot (colour 0) point (175, 245); the
# head-down figure (colour 0) covers (225, 220) and its dot (colour 1) (225, 155).
# The dots tell the scaling modes apart: one mode's figures lie where the other's dots
# would be.
menu_view() {
  local bg scheme c0 c1 c2 rot mode p want got pt
  bg=$(bg_colour "$1")
  for scheme in "${E2E_SCHEMES[@]}"; do
    IFS='|' read -r c0 c1 c2 <<<"$scheme"
    [ "$c2" = "$bg" ] || continue
    for mode in 4 2; do
      for rot in 0 180; do
        got=""
        want=""
        for pt in "175 180 $c1" "225 220 $c0" "175 245 $c0" "225 155 $c1"; do
          set -- "$1" $pt
          p=$(canvas_at "$2" "$3" "$rot" "$mode")
          got="$got|$(pixel "$1" $p)"
          want="$want|$4 $5 $6"
        done
        if [ "$got" = "$want" ]; then
          echo "$rot $mode"
          return 0
        fi
      done
    done
  done
  return 1
}

# still NAME: the photograph NAME is the same picture as the one taken before it under
# that name (the first one of a name never is).
still() {
  local same=0
  cmp -s "$E2E_TMP/$1.rgb" "$E2E_TMP/$1.last.rgb" && same=1
  cp "$E2E_TMP/$1.rgb" "$E2E_TMP/$1.last.rgb"
  [ "$same" = 1 ]
}

# wait_still NAME SECONDS WHAT: photographs into NAME until two in a row agree.
wait_still() {
  rm -f "$E2E_TMP/$1.last.rgb"
  wait_shot "$1" "$2" "$3" still
}

# shows_intro NAME: the photograph shows the intro: the grey clear colour in the
# screen's corner, and no menu yet.
shows_intro() { [ "$(pixel "$1" 5 5)" = "127 127 127" ] && ! menu_view "$1" >/dev/null; }

# menu_at_rest NAME: the photograph NAME shows the faded-in menu (sets ROT and MODE) and
# stands still (see still): a menu still turning (Enter, the flip plate, a view turned
# in attract mode) can pass for an upright one at some angle, and its plates are
# elsewhere.
menu_at_rest() {
  local view
  still "$1" || return 1
  view=$(menu_view "$1") || return 1
  read -r ROT MODE <<<"$view"
}

# wait_menu_at_rest NAME SECONDS: photographs into NAME until the menu shows at rest.
wait_menu_at_rest() {
  rm -f "$E2E_TMP/$1.last.rgb"
  wait_shot "$1" "$2" "the faded-in menu at rest" menu_at_rest
}

# skip_intro: a click cuts the intro short (the menu then fades in).
skip_intro() { xdotool mousemove 20 20 click 1; }

# skip_to_menu NAME [SECONDS]: cuts the intro short and waits (default 30 s) until the
# menu shows at rest; sets ROT and MODE to how it is shown.
skip_to_menu() {
  skip_intro
  wait_menu_at_rest "$1" "${2:-30}"
}

# click_plate X Y: clicks the menu at canvas point (X, Y), as the menu is shown (ROT
# and MODE, from wait_menu_at_rest).
click_plate() {
  local p
  p=$(canvas_at "$1" "$2" "$ROT" "$MODE")
  click ${p% *} ${p#* }
}

# start_two_player_match [SECONDS]: from the faded-in menu, the two-player plate; waits
# (default 20 s) until the match shows, photographed as "match".
start_two_player_match() {
  click_plate 200 292
  wait_shot match "${1:-20}" "a match after a click on the two-player plate" shows_match
}

# red_pixels NAME: how many pixels are pure red, the colour of the help labels only.
red_pixels() {
  /usr/bin/convert -size "${E2E_W}x${E2E_H}" -depth 8 "rgb:$E2E_TMP/$1.rgb" \
    -fill black +opaque "rgb(255,0,0)" -fill white -opaque "rgb(255,0,0)" \
    -format "%[fx:round(mean*w*h)]\n" info: 2>/dev/null || echo 0
}

# cpu_ticks PID: user plus system time of a process so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# build_sanitized REPO DIR: builds the game with AddressSanitizer and
# UndefinedBehaviorSanitizer into DIR (only the game: no tests, no benchmarks).
# A tree already set up for them there is taken as it is: ./build.sh test makes
# one with its unit suite, which may be running in it meanwhile.
build_sanitized() {
  local repo=$1 dir=$2
  if ! grep -q -E '^ANTIPODES_SANITIZE:[A-Z]+=address$' "$dir/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$repo" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DANTIPODES_SANITIZE=address \
      -DANTIPODES_TESTS=OFF -DANTIPODES_BENCHMARKS=OFF >"$E2E_TMP/asan-configure.log" 2>&1 ||
      fail "configuring the sanitizer build failed: $(tail -n 20 "$E2E_TMP/asan-configure.log")"
  fi
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -le 6 ] || jobs=6  # the machine is shared
  cmake --build "$dir" -j "$jobs" --target antipodes >"$E2E_TMP/asan-build.log" 2>&1 ||
    fail "the sanitizer build failed: $(tail -n 20 "$E2E_TMP/asan-build.log")"
}

# sanitizer_report FILE: prints the first sanitizer report in a stderr log, if any.
sanitizer_report() {
  grep -n -m 5 -E 'runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer' "$1"
}
