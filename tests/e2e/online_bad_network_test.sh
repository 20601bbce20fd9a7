#!/usr/bin/env bash
# Play through the relay over a bad path: the relay and the host's copy in one
# network namespace, the joiner in another, joined through a third that holds
# the wire: 10% of the relay's TCP segments dropped each way (nftables) and
# 100 +- 20 ms of delay each way (vde_switch and wirefilter). TCP resends what
# is lost, late, and what was held behind a lost segment then arrives at once;
# the silence rule must not take those waits for a lost player, and no record
# may be lost for arriving before its match has started on the other side.
# Both players fire in turn for several turns; the match must stay in sync (no
# "out of sync", both copies alive, the same field on both screens) and both
# go back to their menus after Escape. The copies' windows and their terminal
# lines ("Room link: ...", "Joined the room.") are waited for each on its own,
# in whatever order they come. Skips (status 77) where namespaces cannot be
# made or no relay was built. About 20 s.
set -uo pipefail
GAME=${1:?usage: online_bad_network_test.sh path/to/antipodes}
RELAY=${RELAY:-$(dirname "$GAME")/relay/antipodes-relay}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_screens.sh"
source "$(dirname "$0")/bad_path.sh"
need Xvfb xdotool import

bad_path_unable() { echo "SKIP: $*"; trap - EXIT; cleanup_net 0; exit 77; }
XPIDS=() HOST_PID="" JOIN_PID="" RELAY_PID=""
cleanup_net() {
  local status=${1:-$?} p
  for p in $HOST_PID $JOIN_PID $RELAY_PID; do kill -KILL "$p" 2>/dev/null; done
  for p in "${XPIDS[@]}"; do kill "$p" 2>/dev/null; done
  bad_path_end
  cleanup "$status"
}
trap cleanup_net EXIT

[ -x "$RELAY" ] || bad_path_unable "no relay at $RELAY (a build without ANTIPODES_RELAY)"
bad_path_start ao
bad_path_ns NS_H h
bad_path_ns NS_J j
bad_path_wire 0 "$NS_H" 10.77.0.1/24 "$NS_J" 10.77.0.2/24 100+20
PORT=35141
# The relay's segments on the wire, not the host's own on loopback.
bad_path_drop "$NS_H" tcp "$PORT" 10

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
joined() { grep -q '^Joined the room' "$E2E_TMP/join.out"; }
wait_for 30 "joining the room over the bad path" joined
note "joined $LINK over the bad path"

# Both copies alive; a copy that ended is named with its exit status.
both_alive() {
  local side pid
  for side in host join; do
    pid=$HOST_PID
    [ "$side" = join ] && pid=$JOIN_PID
    alive "$pid" && continue
    wait "$pid"
    fail "the $side ended (status $?): $(tail -n 5 "$E2E_TMP/$side.err")"
  done
}
# Each copy's window, whether it opened before its terminal line or after.
window_on() { both_alive && on "$1" xdotool search --pid "$2" >/dev/null 2>&1; }
wait_for 20 "the host's window" window_on host "$HOST_PID"
wait_for 20 "the joiner's window" window_on join "$JOIN_PID"
# menu_on SIDE [cut]: the side shows its menu (its view in ROT_<side>); until
# then, with "cut", a click in the screen's corner cuts its intro short,
# however far it has come.
menu_on() {
  both_alive
  local view
  snap "$1" "menu-$1"
  if ! view=$(menu_view "menu-$1"); then
    [ "${2:-}" = cut ] && on "$1" xdotool mousemove 20 20 click 1
    return 1
  fi
  read -r rot _ <<<"$view"
  printf -v "ROT_$1" '%s' "$rot"
}
wait_for 30 "the host's menu" menu_on host cut
wait_for 30 "the joiner's menu" menu_on join cut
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
  both_alive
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
note "dropped by nftables: $(bad_path_dropped "$NS_H")"
echo "PASS"
