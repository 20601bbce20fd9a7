#!/usr/bin/env bash
# How long a click takes to show on the other player's screen, on real sockets:
# each copy in a network namespace of its own under its own X server, joined
# through wires that delay every frame ONE_WAY_MS each way (vde_switch and
# wirefilter through tests/e2e/bad_path.sh; this kernel has no netem). Direct
# play has one wire between the two copies; with --relay, play goes through
# the relay in a namespace of its own between two wires, so that each player
# is ONE_WAY_MS each way from it (25: a 50 ms round trip to the relay). The
# player on turn clicks FIRE (scripts/net_lag_probe.py presses it through
# XTest) and the probe times the first change of each playfield from the
# press. Needs root.
#   scripts/measure_net_lag.sh [--relay] path/to/antipodes [ONE_WAY_MS (25)] [TRIALS (10)]
set -uo pipefail
VIA=direct
if [ "${1:-}" = --relay ]; then
  VIA=relay
  shift
fi
GAME=${1:?usage: measure_net_lag.sh [--relay] path/to/antipodes [ONE_WAY_MS] [TRIALS]}
ONE_WAY=${2:-25}
TRIALS=${3:-10}
RELAY=${RELAY:-$(dirname "$GAME")/relay/antipodes-relay}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../tests/e2e/lib.sh"
source "$HERE/../tests/e2e/two_screens.sh"
source "$HERE/../tests/e2e/bad_path.sh"
need Xvfb xdotool import
[ "$VIA" = direct ] || [ -x "$RELAY" ] || fail "no relay at $RELAY (a build without ANTIPODES_RELAY)"

bad_path_unable() { fail "$*"; }

bad_path_start al
bad_path_ns NS_H h
bad_path_ns NS_J j
PORT=35140
start_two_screens
if [ "$VIA" = direct ]; then
  bad_path_wire 0 "$NS_H" 10.78.0.1/24 "$NS_J" 10.78.0.2/24 "$ONE_WAY"
  start_copy_in "$NS_H" host --host "$PORT"
  wait_for 10 "the host's join code" said host 'Join code:'
  JOIN_ARGS=(--join "10.78.0.1:$PORT" "$(host_join_code)")
else
  # host -- wire 1 -- relay -- wire 2 -- joiner; the joiner reaches the relay's
  # address on wire 1 (the one in the room link) through wire 2.
  bad_path_ns NS_R r
  bad_path_wire 1 "$NS_H" 10.78.1.1/24 "$NS_R" 10.78.1.2/24 "$ONE_WAY"
  bad_path_wire 2 "$NS_R" 10.78.2.1/24 "$NS_J" 10.78.2.2/24 "$ONE_WAY"
  ip netns exec "$NS_J" ip route add 10.78.1.0/24 via 10.78.2.1
  ip netns exec "$NS_R" "$RELAY" --listen "0.0.0.0:$PORT" 2>"$E2E_TMP/relay.log" &
  RELAY_PID=$!
  relay_listens() { grep -q "listening on 0.0.0.0:$PORT" "$E2E_TMP/relay.log"; }
  wait_for 10 "the relay to listen" relay_listens
  start_copy_in "$NS_H" host --online "ws://10.78.1.2:$PORT/relay"
  wait_for 10 "the host's room link" said host '^Room link: '
  JOIN_ARGS=(--join "$(host_room_link)")
fi
start_copy_in "$NS_J" join "${JOIN_ARGS[@]}"
wait_for 20 "joining" said join 'Joined'
# Each copy's window and its menu, in whatever order they come; until the menu
# shows, a click in the screen's corner cuts the intro short.
wait_for 20 "the host's window" window_on host
wait_for 20 "the joiner's window" window_on join
wait_for 30 "the host's menu" menu_on host cut
wait_for 30 "the joiner's menu" menu_on join cut
start_match_on host 10
note "$VIA, ${ONE_WAY} ms each way on each wire; the match runs on both"
p=$(canvas_px 200 381 0)
/usr/bin/python3 "$HERE/net_lag_probe.py" "$HOST_DISPLAY" "$JOIN_DISPLAY" ${p% *} ${p#* } "$TRIALS"
