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

bad_path_unable() { echo "SKIP: $*"; trap - EXIT; cleanup_two_screens 0; exit 77; }

bad_path_start ap
bad_path_ns NS_H h
bad_path_ns NS_J j
bad_path_wire 0 "$NS_H" 10.77.0.1/24 "$NS_J" 10.77.0.2/24 100+20
PORT=35140
bad_path_drop "$NS_H" udp "$PORT" 25

# --- the two copies, each under its own X server -----------------------------------
start_two_screens

start_copy_in "$NS_H" host --host "$PORT"
wait_for 10 "the host's join code" said host 'Join code:'
CODE=$(host_join_code)
# The host offers the one address a joiner can reach it by in its namespace.
WHERE=$(sed -n 's/.*runs: antipodes --join \([^ ]*\) .*/\1/p' "$E2E_TMP/host.out" | head -n 1)
[ "$WHERE" = "10.77.0.1:$PORT" ] || fail "the host offered '$WHERE': $(cat "$E2E_TMP/host.out")"
# Joining may take a few tries of the handshake on this network.
start_copy_in "$NS_J" join --join "$WHERE" "$CODE"
wait_for 20 "joining over the bad network" said join 'Joined'
note "joined over the bad network"

wait_for 20 "the joiner's window" window_on join
on host xdotool mousemove 20 20 click 1
on join xdotool mousemove 20 20 click 1
wait_for 30 "the host's menu" menu_on host
wait_for 30 "the joiner's menu" menu_on join
start_match_on host 10
note "the match runs on both"

# --- turns: both click FIRE on their own bar; only the player on turn is answered ----
# Each turn: both copies run, both screens show one field before it (the host's
# turned half a turn), the shot shows on the host's, and none says "out of sync".
fire_turns 6
wait_for 20 "the same field on both screens at the end" same_field
escape_to_menus join 10
grep -q "out of sync" "$E2E_TMP/host.err" "$E2E_TMP/join.err" && fail "out of sync"
note "dropped by nftables: $(bad_path_dropped "$NS_H")"
echo "PASS"
