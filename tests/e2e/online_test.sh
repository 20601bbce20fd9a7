#!/usr/bin/env bash
# Two copies of the real game, each under its own X server, meet through a
# relay the test starts on 127.0.0.1: an unknown room code is refused in words,
# the host's room link lets the other in, a third player on the full room is
# refused, the two-player plate starts the same match on both, FIRE shows on
# both; the joiner killed mid-match brings the host back to its menu, waiting in
# a new room whose link lets a new copy in; and the relay killed mid-match
# brings both back to their menus within 5 s, each saying so. The copies
# turned away say why in their windows and play alone. About 50 s.
set -uo pipefail
GAME=${1:?usage: online_test.sh path/to/antipodes}
RELAY=${RELAY:-$(dirname "$GAME")/relay/antipodes-relay}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_screens.sh"
need Xvfb xdotool import od awk
if [ ! -x "$RELAY" ]; then
  echo "SKIP: no relay at $RELAY (a build without ANTIPODES_RELAY)"
  exit 77
fi

# --- the relay, on a free port ----------------------------------------------------------
"$RELAY" --listen 127.0.0.1:0 --max-connections 64 2>"$E2E_TMP/relay.log" &
RELAY_PID=$!
relay_listens() { grep -q 'listening on 127.0.0.1:' "$E2E_TMP/relay.log"; }
wait_for 10 "the relay to listen" relay_listens
URL="ws://127.0.0.1:$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$E2E_TMP/relay.log" | head -n 1)/relay"
note "relay at $URL"

# --- an unknown room, no relay there: said, and shown, and the game plays alone ------
start_two_screens
told_at_menu "no such room" --join 0Z7QX2MVT9 --relay "$URL"
ANTIPODES_RELAY_URL=$URL told_at_menu "no such room" --join 0z7qx-2mvt9
told_at_menu "cannot reach the relay" --join "http://127.0.0.1:1/#room=0Z7QX2MVT9"

# --- a room: its link, and the other player in by it --------------------------------------------
start_copy host --online "$URL"
wait_for 10 "the host's room link" said host '^Room link: '
LINK=$(host_room_link)
note "host waits in the room at $LINK"
grep -q "waiting for a player in room" "$E2E_TMP/host.out" || fail "no room code shown: $(cat "$E2E_TMP/host.out")"

start_copy join --join "$LINK"
wait_for 10 "the joiner's window" window_on join
wait_for 10 "the joiner's word that it joined" said join "Joined the room"
told_at_menu "room full" --join "$LINK"

on host xdotool mousemove 20 20 click 1  # cut the intros short
on join xdotool mousemove 20 20 click 1
wait_for 20 "the host's menu" menu_on host
wait_for 20 "the joiner's menu" menu_on join

# --- the plate on the joiner's side starts the same match on both -----------------------------
wait_for 10 "the joiner's menu, to start from" menu_on join
start_match_on join 5
sleep 3  # the selection markers shrink to their size
fields_differ field || fail "no photographs of the two screens"
differ=$DIFFER
note "pixels of the field that differ between the two screens: $differ"
[ "$differ" -lt 2000 ] || fail "the two screens show different fields ($differ pixels differ)"

# --- FIRE by the player on turn shows on both screens --------------------------------------------
fire_both
wait_for 5 "the shot on the host's screen" field_changed host "$E2E_TMP/field-host.png"
wait_for 5 "the shot on the joiner's screen" field_changed join "$E2E_TMP/field-join.png"

# --- the joiner gone mid-match: the host, back at its menu, waits in a new room --------------------
kill -KILL "$JOIN_PID"
wait "$JOIN_PID" 2>/dev/null
JOIN_PID=""
host_new_room() { [ "$(grep -c '^Room link: ' "$E2E_TMP/host.out")" -ge 2 ]; }
wait_for 10 "the host's new room" host_new_room
[ "$(grep -c "the other player has left" "$E2E_TMP/host.err")" = 1 ] ||
  fail "the host did not say once that its partner left: $(cat "$E2E_TMP/host.err")"
LINK2=$(sed -n 's/^Room link: //p' "$E2E_TMP/host.out" | tail -n 1)
[ "$LINK2" != "$LINK" ] || fail "the new room has the old room's link"
host_waits_again() {
  alive "$HOST_PID" || fail "the host ended: $(tail -n 5 "$E2E_TMP/host.err")"
  snap host again && menu_view again >/dev/null && status_shown again
}
wait_for 10 "the host's menu, saying it waits again" host_waits_again
note "the host waits again at $LINK2"
start_copy join --join "$LINK2"
host_took_another() { [ "$(grep -c '^A player has joined the room' "$E2E_TMP/host.out")" -ge 2 ]; }
wait_for 10 "the host's word of the new player" host_took_another
wait_for 10 "the new joiner's window" window_on join
on join xdotool mousemove 20 20 click 1
wait_for 20 "the new joiner's menu" menu_on join
start_match_on join 5

# --- the relay killed mid-match: both back at their menus within 5 s, saying so ----------------------
kill -KILL "$RELAY_PID"
wait "$RELAY_PID" 2>/dev/null
RELAY_PID=""
t0=$(date +%s%N)
left_match() { alive "$HOST_PID" && alive "$JOIN_PID" && snap "$1" "alone-$1" && ! shows_match "alone-$1"; }
wait_for 5 "the host's menu after the relay was killed" left_match host
wait_for 5 "the joiner's menu after the relay was killed" left_match join
note "both were back at their menus $((($(date +%s%N) - t0) / 1000000)) ms after the kill"
for side in host join; do
  [ "$(grep -c "lost the link to the relay" "$E2E_TMP/$side.err")" = 1 ] ||
    fail "the $side did not say once that the relay was lost: $(cat "$E2E_TMP/$side.err")"
done
wait_for 5 "the host's faded-in menu" menu_on host
wait_for 5 "the joiner's faded-in menu" menu_on join

kill -TERM "$HOST_PID" "$JOIN_PID"
wait "$HOST_PID" "$JOIN_PID" 2>/dev/null
HOST_PID="" JOIN_PID=""
echo "PASS"
