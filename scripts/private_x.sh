# A private X server, for the end-to-end tests (tests/e2e/lib.sh sources this) and the
# measuring scripts alike, and the means to wait for what its screen shows. Sourced,
# not run.
#
# Xvfb chooses a free display itself (-displayfd) and writes its number once it takes
# connections: it claims the display with its lock file atomically, so runs started
# side by side on one machine each get a server of their own. (Picking the first
# number without a lock file let two runs pick the same one; the loser's server died,
# and both then talked to the winner's.)
XVFB_PID=""
X_DIR=""
WM_PID=""

_x_fail() {
  if declare -F fail >/dev/null; then fail "$@"; fi
  echo "FAIL: $*" >&2
  exit 1
}

# start_x [WxH]: starts Xvfb with one screen of WxH at depth 24 (default
# ${E2E_W}x${E2E_H}, else 1024x768) and a black root window, waits until it takes
# connections (at most 30 s) and exports DISPLAY. The server's log and display number
# go to $E2E_TMP, else $TMP (the caller's scratch directory), else a new one.
start_x() {
  local size=${1:-${E2E_W:-1024}x${E2E_H:-768}} dir=${E2E_TMP:-${TMP:-}} n="" end
  command -v Xvfb >/dev/null 2>&1 || _x_fail "missing tool 'Xvfb' (Debian package xvfb)"
  [ -n "$dir" ] || dir=$(mktemp -d "${TMPDIR:-/tmp}/antipodes-x.XXXXXX")
  X_DIR=$dir
  : >"$dir/xvfb.display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -br -noreset \
    3>"$dir/xvfb.display" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  end=$((${EPOCHREALTIME/./} + 30000000))
  # The number is written with its newline when the server is ready; read succeeds
  # only on a whole line.
  until read -r n <"$dir/xvfb.display" && [[ $n =~ ^[0-9]+$ ]]; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      XVFB_PID=""
      _x_fail "Xvfb ended before it took connections: $(tail -n 5 "$dir/xvfb.log")"
    fi
    if [ "${EPOCHREALTIME/./}" -ge "$end" ]; then
      stop_x
      _x_fail "Xvfb did not take connections within 30 s: $(tail -n 5 "$dir/xvfb.log")"
    fi
    sleep 0.02
  done
  export DISPLAY=":$n"
}

# stop_x [SIGNAL]: ends the window manager (see start_wm) and the server that start_x
# started, with SIGNAL (default TERM: the server shuts down), and waits for it. A
# server killed outright (KILL, as in a crash) leaves its lock file and socket
# behind; they are removed, so that the display number is free again, but only while
# the lock still names that server: once it is gone, another run may claim the
# number.
stop_x() {
  local sig=${1:-TERM} pid=$XVFB_PID n=${DISPLAY:-} owner=""
  stop_wm
  [ -n "$pid" ] || return 0
  kill "-$sig" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  XVFB_PID=""
  n=${n#:}
  { read -r owner <"/tmp/.X$n-lock"; } 2>/dev/null
  [ "$owner" = "$pid" ] && rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
  return 0
}

# start_wm [PROGRAM]: runs a window manager (default openbox) on the server and waits
# (at most 10 s) until it has taken over the screen (it names its check window on the
# root); stop_x and stop_wm end it. Its log goes beside the server's.
start_wm() {
  local prog=${1:-openbox}
  command -v "$prog" >/dev/null 2>&1 || _x_fail "missing tool '$prog'"
  "$prog" >"$X_DIR/wm.log" 2>&1 &
  WM_PID=$!
  poll 10 _wm_ready || { stop_wm; _x_fail "$prog did not start within 10 s: $(tail -n 5 "$X_DIR/wm.log")"; }
}
_wm_ready() {
  kill -0 "$WM_PID" 2>/dev/null || _x_fail "the window manager ended: $(tail -n 5 "$X_DIR/wm.log")"
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# stop_wm: ends the window manager that start_wm started.
stop_wm() {
  [ -n "$WM_PID" ] || return 0
  kill "$WM_PID" 2>/dev/null || true
  wait "$WM_PID" 2>/dev/null || true
  WM_PID=""
  return 0
}

# --- waiting with a deadline -------------------------------------------------------
# poll SECONDS CMD [ARG...]: runs CMD until it succeeds (status 0) or SECONDS (whole or
# decimal) have passed (status 1), every POLL_S seconds (default 0.05). CMD runs in
# this shell, so it may set variables.
_deadline_us() {  # _deadline_us SECONDS: that long from now, in microseconds
  local whole=${1%%.*} frac=000000
  [[ $1 == *.* ]] && frac=${1#*.}000000
  echo $((${EPOCHREALTIME/./} + ${whole:-0} * 1000000 + 10#${frac:0:6}))
}
poll() {
  local end
  end=$(_deadline_us "$1")
  shift
  while :; do
    "$@" && return 0
    [ "${EPOCHREALTIME/./}" -ge "$end" ] && return 1
    sleep "${POLL_S:-0.05}"
  done
}

# screen_pixel X Y: "R G B" of a pixel of the screen as it is now.
screen_pixel() {
  /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 rgb:- 2>/dev/null | od -An -tu1 | awk '{print $1, $2, $3}'
}
