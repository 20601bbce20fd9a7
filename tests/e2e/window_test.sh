#!/usr/bin/env bash
# The real window, photographed: on a private 1024x768 X server the game must cover
# the whole screen with its grey clear colour, and a canvas-sized pattern drawn
# through the drawing layer (the canvas probe) must land exactly where the canvas
# mapping puts it in both scaling modes. SIGTERM must end both programs with status
# 0 within a second, and without any display the game must say why and exit 1.
#
#   bash tests/e2e/window_test.sh BUILD/antipodes
#
# Needs (Debian): xvfb xdotool imagemagick. Photographs of a failed run are kept.
set -uo pipefail

GAME=${1:?usage: window_test.sh path/to/antipodes}
PROBE="$(dirname "$GAME")/bench/canvas_probe_bench"
W=1024
H=768
GREY="127 127 127"
WHITE="255 255 255"
RED="255 0 0"
GREEN="0 255 0"
BLUE="0 0 255"
YELLOW="255 255 0"

fail() {
  echo "window_test: FAIL: $*" >&2
  exit 1
}
note() { echo "window_test: $*"; }

for tool in Xvfb xdotool /usr/bin/import /usr/bin/convert od awk; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "missing '$tool': install the Debian packages xvfb xdotool imagemagick (the README's test command does)"
done
[ -x "$GAME" ] || fail "no game binary at $GAME"
[ -x "$PROBE" ] || fail "no canvas probe at $PROBE (it is built with the benchmarks)"

TMP=$(mktemp -d "${TMPDIR:-/tmp}/antipodes-window.XXXXXX")
XVFB_PID=""
APP_PID=""
cleanup() {
  local status=$?
  [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  if [ "$status" -eq 0 ]; then
    rm -rf "$TMP"
  else
    for f in "$TMP"/*.rgb; do
      [ -e "$f" ] && /usr/bin/convert -size "${W}x${H}" -depth 8 "rgb:$f" "${f%.rgb}.png" 2>/dev/null
    done
    echo "window_test: photographs and logs kept in $TMP" >&2
  fi
}
trap cleanup EXIT

# --- a private X server -------------------------------------------------------------
start_x() {
  local n i
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${W}x${H}x24" -nolisten tcp -br -noreset >"$TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for i in $(seq 1 100); do
      if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break  # lost the race for this display
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  done
  fail "could not start Xvfb on any display from :90 to :120 ($(cat "$TMP/xvfb.log" 2>/dev/null))"
}

# --- photographs --------------------------------------------------------------------
shot() {  # shot NAME: the whole screen as raw 8-bit RGB in $TMP/NAME.rgb
  /usr/bin/import -window root -depth 8 "rgb:$TMP/$1.rgb" 2>>"$TMP/import.log" || fail "screenshot failed"
}
pixel() {  # pixel NAME X Y -> "R G B"
  od -An -tu1 -j $((($3 * W + $2) * 3)) -N3 "$TMP/$1.rgb" | awk '{print $1, $2, $3}'
}
count_colour() {  # count_colour NAME X0 Y0 X1 Y1 "R G B": pixels of that colour in the box
  local r g b
  read -r r g b <<<"$6"
  /usr/bin/convert -size "${W}x${H}" -depth 8 "rgb:$TMP/$1.rgb" \
    -crop "$(($4 - $2 + 1))x$(($5 - $3 + 1))+$2+$3" +repage -depth 8 rgb:- 2>/dev/null |
    od -An -v -tu1 -w3 | awk -v r="$r" -v g="$g" -v b="$b" '$1 == r && $2 == g && $3 == b {n++} END {print n + 0}'
}
expect_pixel() {  # expect_pixel NAME X Y "R G B" WHAT
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1: pixel ($2, $3) is ($got), expected ($4): $5"
}
expect_grey_box() {  # expect_grey_box NAME X0 Y0 X1 Y1 WHAT: every pixel of the box is grey
  local n
  n=$(count_colour "$1" "$2" "$3" "$4" "$5" "$GREY")
  local all=$((($4 - $2 + 1) * ($5 - $3 + 1)))
  [ "$n" -eq "$all" ] || fail "$1: only $n of the $all pixels from ($2, $3) to ($4, $5) are grey: $6"
}

# --- the program under test ---------------------------------------------------------
start_app() {  # start_app NAME BINARY [ARG...]
  local name=$1
  shift
  SDL_AUDIODRIVER=dummy "$@" >"$TMP/$name.out" 2>"$TMP/$name.err" &
  APP_PID=$!
}
app_alive() { [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; }

# wait_frame NAME X Y "R G B": photographs until that pixel shows that colour (the
# empty screen is black), for at most 20 s, which covers a slow software renderer.
wait_frame() {
  local i
  for i in $(seq 1 200); do
    app_alive || fail "$1 ended before its first frame: $(cat "$TMP/$1.err")"
    shot "$1"
    [ "$(pixel "$1" "$2" "$3")" = "$4" ] && return 0
    sleep 0.1
  done
  fail "$1 showed no frame within 20 s"
}

# A window at the display's own place and size, whatever the window manager does.
expect_full_screen_window() {
  local id geometry
  id=$(xdotool search --pid "$APP_PID" 2>/dev/null | head -n1)
  [ -n "$id" ] || fail "$1 has no window"
  geometry=$(xdotool getwindowgeometry "$id")
  grep -q "Position: 0,0" <<<"$geometry" && grep -q "Geometry: ${W}x${H}" <<<"$geometry" ||
    fail "$1's window is not full screen: $geometry"
}

# stop_app NAME: SIGTERM; it must end with status 0 within a second.
stop_app() {
  local start end status=0 i
  start=$(date +%s%N)
  kill -TERM "$APP_PID"
  for i in $(seq 1 100); do
    app_alive || break
    sleep 0.01
  done
  app_alive && fail "$1 still runs a second after SIGTERM"
  end=$(date +%s%N)
  wait "$APP_PID" || status=$?
  APP_PID=""
  [ "$status" -eq 0 ] || fail "$1 ended with status $status after SIGTERM: $(cat "$TMP/$1.err")"
  note "$1 ended with status 0, $(((end - start) / 1000000)) ms after SIGTERM"
}

# --- without a display --------------------------------------------------------------
# X only, so that a Wayland session or a free console of the machine running the
# test cannot lend the game a screen.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$GAME" >"$TMP/nodisplay.out" 2>"$TMP/nodisplay.err" || status=$?
[ "$status" -eq 1 ] || fail "without a display the game ended with status $status, expected 1: $(cat "$TMP/nodisplay.err")"
grep -q "^Unable to set display mode: ." "$TMP/nodisplay.err" ||
  fail "without a display the game did not say why: '$(cat "$TMP/nodisplay.err")'"
note "without a display: $(head -n1 "$TMP/nodisplay.err")"

start_x
note "Xvfb on $DISPLAY"

# --- the game: grey everywhere the credits image is not --------------------------------
# The intro draws the credits image (284 x 125, centred on the canvas, so pixels 370
# to 654 across and 321 to 446 down at scale 1) over the cleared screen.
start_app game "$GAME"
wait_frame game 0 0 "$GREY"
expect_full_screen_window game
for p in "0 0" "$((W - 1)) 0" "0 $((H - 1))" "$((W - 1)) $((H - 1))" "312 184" "711 583"; do
  expect_pixel game $p "$GREY" "the screen is cleared to the clear colour"
done
expect_grey_box game 0 0 $((W - 1)) 319 "above the credits image"
expect_grey_box game 0 448 $((W - 1)) $((H - 1)) "below the credits image"
expect_grey_box game 0 320 368 447 "left of the credits image"
expect_grey_box game 656 320 $((W - 1)) 447 "right of the credits image"
note "game: the whole screen around the credits image is grey"
stop_app game

# --- the canvas probe, whole-number scale: 400 x 400 pixels from (312, 184) ----------
start_app probe4 "$PROBE" 4
wait_frame probe4 312 184 "$RED"
expect_full_screen_window probe4
expect_pixel probe4 312 184 "$RED" "the canvas's top-left corner"
expect_pixel probe4 711 184 "$GREEN" "the canvas's top-right corner"
expect_pixel probe4 312 583 "$BLUE" "the canvas's bottom-left corner"
expect_pixel probe4 711 583 "$YELLOW" "the canvas's bottom-right corner"
for p in "311 184" "312 183" "712 184" "711 183" "311 583" "312 584" "712 583" "711 584" \
  "511 183" "511 584" "311 383" "712 383"; do
  expect_pixel probe4 $p "$GREY" "just outside the canvas"
done
for p in "511 184" "511 583" "312 383" "711 383" "322 194" "701 573"; do
  expect_pixel probe4 $p "$WHITE" "inside the canvas"
done
[ "$(count_colour probe4 312 184 711 583 "$GREY")" -eq 0 ] || fail "probe4: grey shows inside the canvas"
# The sliding square has come to rest at canvas (250, 200) after 100 frames; only
# its last place may be black, every place it passed is white again.
sleep 2.5
shot probe4
[ "$(count_colour probe4 562 384 571 393 "0 0 0")" -eq 100 ] || fail "probe4: the square is not (all) at its last place"
[ "$(count_colour probe4 312 184 711 583 "0 0 0")" -eq 100 ] || fail "probe4: the sliding square left a trail behind"
[ "$(count_colour probe4 362 384 561 393 "$WHITE")" -eq 2000 ] || fail "probe4: the square's way is not white again"
note "probe, mode 4: a sliding square leaves no trail"
expect_grey_box probe4 0 0 $((W - 1)) 183 "above the canvas"
expect_grey_box probe4 0 584 $((W - 1)) $((H - 1)) "below the canvas"
expect_grey_box probe4 0 184 311 583 "left of the canvas"
expect_grey_box probe4 712 184 $((W - 1)) 583 "right of the canvas"
note "probe, mode 4: the canvas covers (312, 184) to (711, 583) exactly"
stop_app probe4

# --- the canvas probe, exact fit: 768 x 768 pixels from (128, 0) ------------------------
start_app probe2 "$PROBE" 2
wait_frame probe2 128 0 "$RED"
expect_pixel probe2 128 0 "$RED" "the canvas's top-left corner"
expect_pixel probe2 895 0 "$GREEN" "the canvas's top-right corner"
expect_pixel probe2 128 767 "$BLUE" "the canvas's bottom-left corner"
expect_pixel probe2 895 767 "$YELLOW" "the canvas's bottom-right corner"
for p in "127 0" "896 0" "127 767" "896 767" "127 383" "896 383"; do
  expect_pixel probe2 $p "$GREY" "just outside the canvas"
done
for p in "511 0" "511 767" "128 383" "895 383"; do
  expect_pixel probe2 $p "$WHITE" "inside the canvas"
done
[ "$(count_colour probe2 128 0 895 767 "$GREY")" -eq 0 ] || fail "probe2: grey shows inside the canvas"
expect_grey_box probe2 0 0 127 $((H - 1)) "left of the canvas"
expect_grey_box probe2 896 0 $((W - 1)) $((H - 1)) "right of the canvas"
note "probe, mode 2: the canvas covers 768 x 768 pixels from (128, 0) exactly"
stop_app probe2

note "passed"
