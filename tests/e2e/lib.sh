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
