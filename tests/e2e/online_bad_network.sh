#!/usr/bin/env bash
# Play through the relay over a bad path: the relay and the host's copy in one
# network namespace, the joiner in another, joined through a third that holds
# the wire: 10% of the relay's TCP segments dropped each way (nftables) and
# 100 +- 20 ms of delay each way (vde_switch and wirefilter). TCP resends what
# is lost, late; the silence rule must not take those waits for a lost player.
# Both players fire in turn for several turns; the match must stay in sync (no
# "out of sync", both copies alive, the same field on both screens) and both
# go back to their menus after Escape. Skips (status 77) where namespaces
# cannot be made or no relay was built. About 25 s.
# Not yet among the *_test.sh that ./build.sh test runs: one run in four here
# ended with the two screens a shot apart for 20 s and neither copy saying a
# word (a stall of the lockstep over the reliable link, not yet found). Run it
# by hand: bash tests/e2e/online_bad_network.sh build/antipodes
set -uo pipefail
GAME=${1:?usage: online_bad_network.sh path/to/antipodes}
RELAY=${RELAY:-$(dirname "$GAME")/relay/antipodes-relay}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_screens.sh"
need Xvfb xdotool import

skip() { echo "SKIP: $*"; trap - EXIT; cleanup_net 0; exit 77; }
SUF=$(printf '%04x' $((RANDOM)))
NS_H=aoh-$SUF NS_J=aoj-$SUF NS_W=aow-$SUF
XPIDS=() HOST_PID="" JOIN_PID="" RELAY_PID="" WIRE_PIDS=()
cleanup_net() {
  local status=${1:-$?} p
  for p in $HOST_PID $JOIN_PID $RELAY_PID "${WIRE_PIDS[@]}"; do kill -KILL "$p" 2>/dev/null; done
  for p in "${XPIDS[@]}"; do kill "$p" 2>/dev/null; done
  ip netns pids "$NS_W" 2>/dev/null | xargs -r kill -KILL 2>/dev/null
  for ns in "$NS_H" "$NS_J" "$NS_W"; do ip netns del "$ns" 2>/dev/null; done
  cleanup "$status"
}
trap cleanup_net EXIT

[ -x "$RELAY" ] || skip "no relay at $RELAY (a build without ANTIPODES_RELAY)"
[ "$(id -u)" = 0 ] || skip "network namespaces need root"
for tool in ip nft vde_switch wirefilter; do
  command -v "$tool" >/dev/null 2>&1 || skip "missing '$tool' (./build.sh test installs it)"
done
ip netns add "$NS_W" 2>/dev/null || skip "this machine does not let the test make network namespaces"
ip netns add "$NS_H" && ip netns add "$NS_J" || skip "could not make the players' namespaces"
w() { ip netns exec "$NS_W" "$@"; }

# --- the wire: host -- veth -- bridge bh + tap ta == vde hub == wirefilter == tap tb + bridge bj -- veth -- joiner
ip link add vh0 netns "$NS_H" type veth peer name vh1 netns "$NS_W" || skip "no veth pairs here"
ip link add vj0 netns "$NS_J" type veth peer name vj1 netns "$NS_W" || skip "no veth pairs here"
w ip link set lo up
w ip tuntap add dev ta mode tap && w ip tuntap add dev tb mode tap || skip "no tap devices here"
w ip link add bh type bridge && w ip link add bj type bridge || skip "no bridges here"
w ip link set vh1 master bh && w ip link set ta master bh
w ip link set vj1 master bj && w ip link set tb master bj
for dev in vh1 vj1 ta tb bh bj; do w ip link set "$dev" up; done
ip netns exec "$NS_H" ip addr add 10.77.0.1/24 dev vh0
ip netns exec "$NS_J" ip addr add 10.77.0.2/24 dev vj0
for ns in "$NS_H" "$NS_J"; do
  ip netns exec "$ns" ip link set lo up
done
ip netns exec "$NS_H" ip link set vh0 up
ip netns exec "$NS_J" ip link set vj0 up
SOCK=$E2E_TMP/vde
w vde_switch --daemon --hub --tap ta --sock "$SOCK" --pidfile "$E2E_TMP/vde.pid" \
  >"$E2E_TMP/vde.log" 2>&1 </dev/null || skip "vde_switch cannot take a tap device here: $(cat "$E2E_TMP/vde.log")"
poll 10 test -s "$E2E_TMP/vde.pid" || fail "vde_switch did not start: $(cat "$E2E_TMP/vde.log")"
WIRE_PIDS+=("$(cat "$E2E_TMP/vde.pid")")
w wirefilter --daemon --pidfile "$E2E_TMP/wirefilter.pid" -v "$SOCK:tap://tb" -d 100+20 \
  >"$E2E_TMP/wirefilter.log" 2>&1 </dev/null || fail "wirefilter did not start: $(cat "$E2E_TMP/wirefilter.log")"
poll 10 test -s "$E2E_TMP/wirefilter.pid" || fail "wirefilter did not start"
WIRE_PIDS+=("$(cat "$E2E_TMP/wirefilter.pid")")

PORT=35141
# The relay's segments on the wire, not the host's own on loopback.
ip netns exec "$NS_H" nft -f - <<NFT || skip "nftables cannot filter here"
table inet antipodes_loss {
  chain input { type filter hook input priority 0; iifname != "lo" tcp dport $PORT numgen random mod 100 < 10 counter drop; }
  chain output { type filter hook output priority 0; oifname != "lo" tcp sport $PORT numgen random mod 100 < 10 counter drop; }
}
NFT

# --- the relay and the two copies, each copy under its own X server -----------------------
ip netns exec "$NS_H" "$RELAY" --listen "10.77.0.1:$PORT" 2>"$E2E_TMP/relay.log" &
RELAY_PID=$!
relay_listens() { grep -q "listening on 10.77.0.1:$PORT" "$E2E_TMP/relay.log"; }
wait_for 10 "the relay to listen" relay_listens
start_two_screens

ip netns exec "$NS_H" env DISPLAY="$HOST_DISPLAY" "${ENVS[@]}" "$GAME" --online "ws://10.77.0.1:$PORT/relay" \
  >"$E2E_TMP/host.out" 2>"$E2E_TMP/host.err" &
HOST_PID=$!
host_said() { grep -q '^Room link: ' "$E2E_TMP/host.out"; }
wait_for 10 "the host's room link" host_said
LINK=$(sed -n 's/^Room link: //p' "$E2E_TMP/host.out" | head -n 1)
ip netns exec "$NS_J" env DISPLAY="$JOIN_DISPLAY" "${ENVS[@]}" "$GAME" --join "$LINK" \
  >"$E2E_TMP/join.out" 2>"$E2E_TMP/join.err" &
JOIN_PID=$!
joined() { grep -q 'Joined' "$E2E_TMP/join.out"; }
wait_for 30 "joining the room over the bad path" joined
note "joined $LINK over the bad path"

menu_on() {
  alive "$HOST_PID" || fail "the host ended: $(tail -n 5 "$E2E_TMP/host.err")"
  alive "$JOIN_PID" || fail "the joiner ended: $(tail -n 5 "$E2E_TMP/join.err")"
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
note "the match runs on both"

field_diff() {
  /usr/bin/convert "$1" -crop 400x400+312+184 +repage "$E2E_TMP/diff-a.png"
  /usr/bin/convert "$2" -crop 400x400+312+184 +repage "$E2E_TMP/diff-b.png"
  /usr/bin/compare -metric AE "$E2E_TMP/diff-a.png" "$E2E_TMP/diff-b.png" null: 2>&1 | awk '{print int($1)}'
}
# Both screens show one field (the host's turned half a turn), and neither copy
# has given up on the other.
same_field() {
  alive "$HOST_PID" && alive "$JOIN_PID" || fail "a copy ended: $(tail -n 3 "$E2E_TMP/host.err" "$E2E_TMP/join.err")"
  snap host end-host && snap join end-join
  keep_png end-host "$E2E_TMP/end-host.png" && keep_png end-join "$E2E_TMP/end-join.png"
  /usr/bin/convert "$E2E_TMP/end-host.png" -rotate 180 "$E2E_TMP/end-host-turned.png"
  [ "$(field_diff "$E2E_TMP/end-host-turned.png" "$E2E_TMP/end-join.png")" -lt 2000 ]
}
host_changed() {
  snap host now-host && keep_png now-host "$E2E_TMP/now-host.png"
  [ "$(field_diff "$E2E_TMP/before-host.png" "$E2E_TMP/now-host.png")" -gt 20 ]
}

# --- turns: both click FIRE on their own bar; only the player on turn is answered ----
p=$(canvas_px 200 381 0)
for turn in 1 2 3 4 5 6; do
  wait_for 20 "the same field on both screens before turn $turn" same_field
  cp "$E2E_TMP/end-host.png" "$E2E_TMP/before-host.png"
  on host click ${p% *} ${p#* }
  on join click ${p% *} ${p#* }
  wait_for 10 "the shot of turn $turn" host_changed
  grep -q "out of sync" "$E2E_TMP/host.err" "$E2E_TMP/join.err" && fail "out of sync on turn $turn"
done
wait_for 20 "the same field on both screens at the end" same_field
on join xdotool key Escape
wait_for 10 "the host's menu after Escape" menu_on host
wait_for 10 "the joiner's menu after Escape" menu_on join
grep -q "out of sync" "$E2E_TMP/host.err" "$E2E_TMP/join.err" && fail "out of sync"
grep -q "no word from the other player\|lost the link" "$E2E_TMP/host.err" "$E2E_TMP/join.err" &&
  fail "a copy gave up on the other: $(cat "$E2E_TMP/host.err" "$E2E_TMP/join.err")"
note "dropped by nftables: $(ip netns exec "$NS_H" nft list table inet antipodes_loss | grep -o 'packets [0-9]*' | tr '\n' ' ')"
echo "PASS"
