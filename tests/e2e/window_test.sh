#!/usr/bin/env bash
# The real window, photographed: on a private 1024x768 X server the game must cover
# the whole screen with its grey clear colour, and a canvas-sized pattern drawn
# through the drawing layer (the canvas probe) must land exactly where the canvas
# mapping puts it in both scaling modes. SIGTERM must end both programs with status
# 0 (the time it takes is reported), and without any display the game must say why
# and exit 1.
#
#   bash tests/e2e/window_test.sh BUILD/antipodes
#
# Needs (Debian): xvfb xdotool imagemagick. Photographs of a failed run are kept.
set -uo pipefail

GAME=${1:?usage: window_test.sh path/to/antipodes}
PROBE="$(dirname "$GAME")/bench/canvas_probe_bench"
source "$(dirname "$0")/lib.sh"
W=$E2E_W
H=$E2E_H
GREY="127 127 127"
WHITE="255 255 255"
RED="255 0 0"
GREEN="0 255 0"
BLUE="0 0 255"
YELLOW="255 255 0"

need Xvfb xdotool /usr/bin/import /usr/bin/convert od awk
[ -x "$GAME" ] || fail "no game binary at $GAME"
[ -x "$PROBE" ] || fail "no canvas probe at $PROBE (it is built with the benchmarks)"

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
start_app() {  # start_app BINARY [ARG...]
  local bin=$1
  shift
  start_game "$bin" SDL_AUDIODRIVER=dummy -- "$@"
}

# wait_frame NAME X Y "R G B": photographs until that pixel shows that colour (the
# empty screen is black); the deadline covers a slow software renderer.
wait_frame() { wait_pixel "$2" "$3" "$4" 30 "$1"; }

# A window at the display's own place and size, whatever the window manager does.
expect_full_screen_window() {
  local id geometry
  id=$(xdotool search --pid "$GAME_PID" 2>/dev/null | head -n1)
  [ -n "$id" ] || fail "$1 has no window"
  geometry=$(xdotool getwindowgeometry "$id")
  grep -q "Position: 0,0" <<<"$geometry" && grep -q "Geometry: ${W}x${H}" <<<"$geometry" ||
    fail "$1's window is not full screen: $geometry"
}

# stop_app NAME: SIGTERM; it must end with status 0. How long it took is reported;
# the deadline only tells a hang.
stop_app() {
  stop_game 10
  [ "$STOP_STATUS" != killed ] || fail "$1 still ran 10 s after SIGTERM"
  [ "$STOP_STATUS" -eq 0 ] || fail "$1 ended with status $STOP_STATUS after SIGTERM: $(cat "$E2E_TMP/game.err")"
  note "$1 ended with status 0, $STOP_MS ms after SIGTERM"
}

# --- without a display --------------------------------------------------------------
# X only, so that a Wayland session or a free console of the machine running the
# test cannot lend the game a screen.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$GAME" >"$E2E_TMP/nodisplay.out" 2>"$E2E_TMP/nodisplay.err" || status=$?
[ "$status" -eq 1 ] || fail "without a display the game ended with status $status, expected 1: $(cat "$E2E_TMP/nodisplay.err")"
grep -q "^Unable to set display mode: ." "$E2E_TMP/nodisplay.err" ||
  fail "without a display the game did not say why: '$(cat "$E2E_TMP/nodisplay.err")'"
note "without a display: $(head -n1 "$E2E_TMP/nodisplay.err")"

start_x
note "Xvfb on $DISPLAY"

# --- the game: grey everywhere the credits image is not --------------------------------
# The intro draws the credits image (284 x 125, centred on the canvas, so pixels 370
# to 654 across and 321 to 446 down at scale 1) over the cleared screen.
start_app "$GAME"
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
start_app "$PROBE" 4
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
# The sliding square comes to rest at canvas (250, 200) after 100 frames; then only
# its last place may be black, every place it passed is white again.
square_at_rest() { [ "$(count_colour "$1" 562 384 571 393 "0 0 0")" -eq 100 ]; }
wait_shot probe4 30 "probe4: the square all at its last place" square_at_rest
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
start_app "$PROBE" 2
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
