#!/usr/bin/env bash
# A networked match over a bad network: the two copies in network namespaces of
# their own, joined through a third that holds the wire: 25% of the game's
# datagrams dropped each way (nftables) and 100 +- 20 ms of delay each way
# (vde_switch and wirefilter; this kernel has no netem). Both players fire in
# turn for several turns; the match must stay in sync to its end (no "out of
# sync", both copies alive and back at their menus after Escape), and the two
# screens must show the same field once the shots have settled.
# Skips (status 77) where namespaces cannot be made.
set -uo pipefail
GAME=${1:?usage: bad_network_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_screens.sh"
source "$(dirname "$0")/bad_path.sh"
need Xvfb xdotool import

bad_path_unable() { echo "SKIP: $*"; trap - EXIT; cleanup_net 0; exit 77; }
XPIDS=() HOST_PID="" JOIN_PID=""
cleanup_net() {
  local status=${1:-$?} p
  for p in $HOST_PID $JOIN_PID; do kill -KILL "$p" 2>/dev/null; done
  for p in "${XPIDS[@]}"; do kill "$p" 2>/dev/null; done
  bad_path_end
  cleanup "$status"
}
trap cleanup_net EXIT

bad_path_start ap
bad_path_ns NS_H h
bad_path_ns NS_J j
bad_path_wire 0 "$NS_H" 10.77.0.1/24 "$NS_J" 10.77.0.2/24 100+20
PORT=35140
bad_path_drop "$NS_H" udp "$PORT" 25

# --- the two copies, each under its own X server -----------------------------------
start_two_screens

ip netns exec "$NS_H" env DISPLAY="$HOST_DISPLAY" "${ENVS[@]}" "$GAME" --host "$PORT" \
  >"$E2E_TMP/host.out" 2>"$E2E_TMP/host.err" &
HOST_PID=$!
host_said() { grep -q 'Join code:' "$E2E_TMP/host.out"; }
wait_for 10 "the host's join code" host_said
CODE=$(sed -n 's/.*Join code: \([A-Z0-9]*\).*/\1/p' "$E2E_TMP/host.out" | head -n 1)
# The host offers the one address a joiner can reach it by in its namespace.
WHERE=$(sed -n 's/.*runs: antipodes --join \([^ ]*\) .*/\1/p' "$E2E_TMP/host.out" | head -n 1)
[ "$WHERE" = "10.77.0.1:$PORT" ] || fail "the host offered '$WHERE': $(cat "$E2E_TMP/host.out")"
# Joining may take a few tries of the handshake on this network.
ip netns exec "$NS_J" env DISPLAY="$JOIN_DISPLAY" "${ENVS[@]}" "$GAME" --join "$WHERE" "$CODE" \
  >"$E2E_TMP/join.out" 2>"$E2E_TMP/join.err" &
JOIN_PID=$!
joined() { grep -q 'Joined' "$E2E_TMP/join.out"; }
wait_for 20 "joining over the bad network" joined
note "joined over the bad network"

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
note "dropped by nftables: $(bad_path_dropped "$NS_H")"
echo "PASS"
