#!/usr/bin/env bash
# How long a click takes to show on the other player's screen, on real sockets:
# host and joiner in network namespaces of their own, joined through a third
# that delays every frame ONE_WAY_MS each way (vde_switch and wirefilter; this
# kernel has no netem), each copy under its own X server. The player on turn
# clicks FIRE (scripts/net_lag_probe.py presses it through XTest) and the probe
# times the first change of each playfield from the press. Needs root.
#   scripts/measure_net_lag.sh path/to/antipodes [ONE_WAY_MS (25)] [TRIALS (10)]
set -uo pipefail
GAME=${1:?usage: measure_net_lag.sh path/to/antipodes [ONE_WAY_MS] [TRIALS]}
ONE_WAY=${2:-25}
TRIALS=${3:-10}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../tests/e2e/lib.sh"
source "$HERE/../tests/e2e/two_screens.sh"
need Xvfb xdotool import ip vde_switch wirefilter
[ "$(id -u)" = 0 ] || fail "network namespaces need root"

SUF=$(printf '%04x' $((RANDOM)))
NS_H=alh-$SUF NS_J=alj-$SUF NS_W=alw-$SUF
XPIDS=() HOST_PID="" JOIN_PID="" WIRE_PIDS=()
cleanup_lag() {
  local status=${1:-$?} p
  for p in $HOST_PID $JOIN_PID "${WIRE_PIDS[@]}"; do kill -KILL "$p" 2>/dev/null; done
  for p in "${XPIDS[@]}"; do kill "$p" 2>/dev/null; done
  ip netns pids "$NS_W" 2>/dev/null | xargs -r kill -KILL 2>/dev/null
  for ns in "$NS_H" "$NS_J" "$NS_W"; do ip netns del "$ns" 2>/dev/null; done
  cleanup "$status"
}
trap cleanup_lag EXIT

ip netns add "$NS_W" && ip netns add "$NS_H" && ip netns add "$NS_J" || fail "cannot make namespaces"
w() { ip netns exec "$NS_W" "$@"; }
ip link add vh0 netns "$NS_H" type veth peer name vh1 netns "$NS_W"
ip link add vj0 netns "$NS_J" type veth peer name vj1 netns "$NS_W"
w ip link set lo up
w ip tuntap add dev ta mode tap && w ip tuntap add dev tb mode tap
w ip link add bh type bridge && w ip link add bj type bridge
w ip link set vh1 master bh && w ip link set ta master bh
w ip link set vj1 master bj && w ip link set tb master bj
for dev in vh1 vj1 ta tb bh bj; do w ip link set "$dev" up; done
ip netns exec "$NS_H" ip addr add 10.78.0.1/24 dev vh0
ip netns exec "$NS_J" ip addr add 10.78.0.2/24 dev vj0
for ns in "$NS_H" "$NS_J"; do ip netns exec "$ns" ip link set lo up; done
ip netns exec "$NS_H" ip link set vh0 up
ip netns exec "$NS_J" ip link set vj0 up
SOCK=$E2E_TMP/vde
w vde_switch --daemon --hub --tap ta --sock "$SOCK" --pidfile "$E2E_TMP/vde.pid" >"$E2E_TMP/vde.log" 2>&1 </dev/null ||
  fail "vde_switch: $(cat "$E2E_TMP/vde.log")"
poll 10 test -s "$E2E_TMP/vde.pid" || fail "vde_switch did not start"
WIRE_PIDS+=("$(cat "$E2E_TMP/vde.pid")")
w wirefilter --daemon --pidfile "$E2E_TMP/wirefilter.pid" -v "$SOCK:tap://tb" -d "$ONE_WAY" \
  >"$E2E_TMP/wirefilter.log" 2>&1 </dev/null || fail "wirefilter: $(cat "$E2E_TMP/wirefilter.log")"
poll 10 test -s "$E2E_TMP/wirefilter.pid" || fail "wirefilter did not start"
WIRE_PIDS+=("$(cat "$E2E_TMP/wirefilter.pid")")

start_two_screens
PORT=35140
ip netns exec "$NS_H" env DISPLAY="$HOST_DISPLAY" "${ENVS[@]}" "$GAME" --host "$PORT" \
  >"$E2E_TMP/host.out" 2>"$E2E_TMP/host.err" &
HOST_PID=$!
host_said() { grep -q 'Join code:' "$E2E_TMP/host.out"; }
wait_for 10 "the host's join code" host_said
CODE=$(sed -n 's/.*Join code: \([A-Z0-9]*\).*/\1/p' "$E2E_TMP/host.out" | head -n 1)
ip netns exec "$NS_J" env DISPLAY="$JOIN_DISPLAY" "${ENVS[@]}" "$GAME" --join "10.78.0.1:$PORT" "$CODE" \
  >"$E2E_TMP/join.out" 2>"$E2E_TMP/join.err" &
JOIN_PID=$!
joined() { grep -q 'Joined' "$E2E_TMP/join.out"; }
wait_for 20 "joining" joined
menu_on() {
  local view
  snap "$1" "menu-$1"
  view=$(menu_view "menu-$1") || return 1
  read -r rot _ <<<"$view"
  printf -v "ROT_$1" '%s' "$rot"
}
joiner_window() { on join xdotool search --pid "$JOIN_PID" >/dev/null 2>&1; }
wait_for 20 "the joiner's window" joiner_window
on host xdotool mousemove 20 20 click 1
on join xdotool mousemove 20 20 click 1
wait_for 30 "the host's menu" menu_on host
wait_for 30 "the joiner's menu" menu_on join
in_match() { snap "$1" "match-$1" && shows_match "match-$1"; }
p=$(canvas_px 200 292 "$ROT_host")
on host click ${p% *} ${p#* }
wait_for 10 "the match on the host" in_match host
wait_for 10 "the match on the joiner" in_match join
note "one way ${ONE_WAY} ms; the match runs on both"
p=$(canvas_px 200 381 0)
/usr/bin/python3 "$HERE/net_lag_probe.py" "$HOST_DISPLAY" "$JOIN_DISPLAY" ${p% *} ${p#* } "$TRIALS"
