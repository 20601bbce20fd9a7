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

bad_path_unable() { echo "SKIP: $*"; trap - EXIT; cleanup_two_screens 0; exit 77; }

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

start_copy_in "$NS_H" host --online "ws://10.77.0.1:$PORT/relay"
wait_for 10 "the host's room link" said host '^Room link: '
LINK=$(host_room_link)
start_copy_in "$NS_J" join --join "$LINK"
wait_for 30 "joining the room over the bad path" said join '^Joined the room'
note "joined $LINK over the bad path"

# Each copy's window, whether it opened before its terminal line or after; then
# each menu, a click in the corner cutting the intro short until it shows.
wait_for 20 "the host's window" window_on host
wait_for 20 "the joiner's window" window_on join
wait_for 30 "the host's menu" menu_on host cut
wait_for 30 "the joiner's menu" menu_on join cut
start_match_on host 10
note "the match runs on both"

# --- turns: both click FIRE on their own bar; only the player on turn is answered ----
# Each turn: both copies run, both screens show one field before it (the host's
# turned half a turn), the shot shows on the host's, and none says "out of sync".
fire_turns 6
wait_for 20 "the same field on both screens at the end" same_field
escape_to_menus join 10
grep -q "out of sync" "$E2E_TMP/host.err" "$E2E_TMP/join.err" && fail "out of sync"
grep -q "no word from the other player\|lost the link" "$E2E_TMP/host.err" "$E2E_TMP/join.err" &&
  fail "a copy gave up on the other: $(cat "$E2E_TMP/host.err" "$E2E_TMP/join.err")"
note "dropped by nftables: $(bad_path_dropped "$NS_H")"
echo "PASS"
