# A private X server for the measuring scripts. Sourced, not run; the caller has
# set TMP (for the server's log) and kills XVFB_PID when it is done.
XVFB_PID=""

start_x() {  # start_x WxH: Xvfb on the first free display from :171; exports DISPLAY
  local n
  for n in $(seq 171 240); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp -noreset >"$TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 100); do
      DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
      sleep 0.05
    done
    if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then export DISPLAY=":$n"; return 0; fi
    kill "$XVFB_PID" 2>/dev/null; XVFB_PID=""
  done
  echo "could not start Xvfb" >&2
  exit 1
}
stop_x() { kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null || true; XVFB_PID=""; }
