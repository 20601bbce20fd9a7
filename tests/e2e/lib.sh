# Shared helpers of the end-to-end tests: a private X server, the game under it,
# photographs of the screen and the pixels in them. Sourced, not run.
# Needs (Debian): xvfb xdotool imagemagick x11-utils sox.

E2E_W=${E2E_W:-1024}
E2E_H=${E2E_H:-768}
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/antipodes-e2e.XXXXXX")
XVFB_PID=""
GAME_PID=""

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || fail "missing tool '$tool' (./build.sh test installs it)"
  done
}

cleanup() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

# Starts Xvfb on the first free display from :91 on.
start_x() {
  need Xvfb xdotool xdpyinfo
  local n
  for n in $(seq 91 160); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${E2E_W}x${E2E_H}x24" -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  done
  fail "could not start Xvfb"
}

# start_game BINARY [ENV=VALUE ...]: runs the game in the background.
start_game() {
  local bin=$1
  shift
  env "$@" "$bin" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
  GAME_PID=$!
}

game_alive() { [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; }

# Waits until the game has a window on the screen.
wait_window() {
  local i
  for i in $(seq 1 200); do
    game_alive || fail "the game ended early: $(cat "$E2E_TMP/game.err")"
    xdotool search --pid "$GAME_PID" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  fail "no game window after 10 s"
}

# shot NAME: photographs the whole screen into $E2E_TMP/NAME.rgb (raw 8-bit RGB)
# and $E2E_TMP/NAME.png.
shot() {
  need import
  /usr/bin/import -window root -depth 8 "rgb:$E2E_TMP/$1.rgb" 2>/dev/null || fail "screenshot failed"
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

# stop_game [SECONDS]: SIGTERM, then waits; sets STOP_STATUS to the exit status
# ("killed" if it had to be killed). Not to be called in a subshell: only this
# shell can wait for its child.
STOP_STATUS=""
stop_game() {
  local secs=${1:-5} i
  kill -TERM "$GAME_PID" 2>/dev/null
  for i in $(seq 1 $((secs * 20))); do
    game_alive || break
    sleep 0.05
  done
  if game_alive; then
    kill -KILL "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    STOP_STATUS=killed
    return
  fi
  STOP_STATUS=0
  wait "$GAME_PID" || STOP_STATUS=$?
  GAME_PID=""
}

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
build_sanitized() {
  local repo=$1 dir=$2
  cmake -S "$repo" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DANTIPODES_SANITIZE=ON \
    -DANTIPODES_TESTS=OFF -DANTIPODES_BENCHMARKS=OFF >"$E2E_TMP/asan-configure.log" 2>&1 ||
    fail "configuring the sanitizer build failed: $(tail -n 20 "$E2E_TMP/asan-configure.log")"
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target antipodes >"$E2E_TMP/asan-build.log" 2>&1 ||
    fail "the sanitizer build failed: $(tail -n 20 "$E2E_TMP/asan-build.log")"
}

# sanitizer_report FILE: prints the first sanitizer report in a stderr log, if any.
sanitizer_report() {
  grep -n -m 5 -E 'runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer' "$1"
}
