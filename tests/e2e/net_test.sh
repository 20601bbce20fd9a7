#!/usr/bin/env bash
# Two copies of the real game on 127.0.0.1, each under its own X server: a wrong
# join code is refused (the joiner says so in its window, and plays alone), the right one joins, the two-player plate clicked on one
# side starts the match on both (the same field, each screen turned for its own
# team), FIRE by the player on turn shows on both, Escape on one side brings both
# back to the menu, and a copy killed with SIGKILL brings the other to its menu
# within 5 s; the host then waits for another player, and a new copy joins it;
# stopped past the 4 s of silence and resumed, that copy learns at once that the
# host gave up on it. Each window says in words, below the field, that the other
# player has joined, nothing in a match, and that the other player is lost.
# While the game has its player, a third copy is told so at once, in its window. Also: a wrong
# argument prints the usage line and exits with 2, an IPv6 address and a
# malformed join code say what is wrong, and the host names its own addresses.
set -uo pipefail
GAME=${1:?usage: net_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_screens.sh"
need Xvfb xdotool import od awk

# --- the command line ----------------------------------------------------------
"$GAME" --frobnicate >/dev/null 2>"$E2E_TMP/usage.err"
status=$?
[ "$status" = 2 ] || fail "a wrong argument exited with $status, not 2"
grep -q '^usage: antipodes' "$E2E_TMP/usage.err" || fail "no usage line: $(cat "$E2E_TMP/usage.err")"
"$GAME" --join 127.0.0.1 "NOT A CODE" >/dev/null 2>"$E2E_TMP/code.err"
[ $? = 2 ] || fail "a malformed join code did not exit with 2"
grep -q "six letters and digits" "$E2E_TMP/code.err" || fail "no word of what a code is: $(cat "$E2E_TMP/code.err")"
for where in "[::1]:35140" "[::1]" "::1"; do
  "$GAME" --join "$where" K7QX2M >/dev/null 2>"$E2E_TMP/v6.err"
  [ $? = 2 ] || fail "--join $where did not exit with 2"
  grep -q "IPv6 addresses are not supported by direct play; use an IPv4 address or host name" "$E2E_TMP/v6.err" ||
    fail "--join $where: $(cat "$E2E_TMP/v6.err")"
done

# --- two X servers ---------------------------------------------------------------
start_two_screens


# --- hosting, and a wrong code --------------------------------------------------------
start_copy host --host 0
wait_for 10 "the host's join code" said host 'Join code:'
PORT=$(sed -n 's/.*UDP port \([0-9]*\)\..*/\1/p' "$E2E_TMP/host.out" | head -n 1)
CODE=$(host_join_code)
[ -n "$PORT" ] && [ -n "$CODE" ] || fail "no port and code in: $(cat "$E2E_TMP/host.out")"
note "host waits on port $PORT with code $CODE"
# The address it offers is one of this computer's own (or its name).
ADDR=$(sed -n 's/.*runs: antipodes --join \([^ ]*\):[0-9]* .*/\1/p' "$E2E_TMP/host.out" | head -n 1)
[ -n "$ADDR" ] || fail "no address offered: $(cat "$E2E_TMP/host.out")"
OWN=" $(hostname -I 2>/dev/null) $(hostname) "
[[ "$OWN" == *" $ADDR "* ]] || fail "the host offered '$ADDR', not an address of this computer:$OWN"
note "the host offers $ADDR"

# A player joins once the host's window is up: before it, nothing answers yet.
wait_for 20 "the host's window" window_on host
WRONG=222222
[ "$CODE" = "$WRONG" ] && WRONG=333333
told_at_menu "refused the join code" --join "127.0.0.1:$PORT" "$WRONG"
host_refused() { grep -q "wrong join code" "$E2E_TMP/host.err"; }
wait_for 5 "the host's word on the wrong code" host_refused
alive "$HOST_PID" || fail "the host ended after refusing a code"

# --- joining: both show their menus --------------------------------------------------
start_copy join --join "127.0.0.1:$PORT" "$CODE"
wait_for 10 "the joiner's window" window_on join
on host xdotool mousemove 20 20 click 1  # cut the intros short
on join xdotool mousemove 20 20 click 1
wait_for 20 "the host's menu" menu_on host
wait_for 20 "the joiner's menu" menu_on join
status_shown menu-host || fail "the host's menu does not say a player has joined"
status_shown menu-join || fail "the joiner's menu does not say it has joined"

# --- the plate on the joiner's side starts the match on both ----------------------------
start_from() {  # start_from SIDE
  # The menu may still be fading in from the match just left.
  wait_for 10 "the $1's menu, to start from" menu_on "$1"
  start_match_on "$1" 5
}
start_from join
sleep 3  # the selection markers shrink to their size
# The host's screen turned half a turn is the joiner's: the same terrain and men.
fields_differ field || fail "no photographs of the two screens"
differ=$DIFFER
status_shown field-host && fail "the host's match still shows the status line"
same_as_upright=$(field_diff "$E2E_TMP/field-host.png" "$E2E_TMP/field-join.png")
note "pixels that differ: $differ turned, $same_as_upright as shown"
[ "$differ" -lt 2000 ] || fail "the two screens show different fields ($differ pixels differ)"
[ "$same_as_upright" -gt "$differ" ] || fail "the two screens are not turned against each other"

# --- a third copy is told at once that the game has its player -----------------------------
told_at_menu "that game already has a player" --join "127.0.0.1:$PORT" "$CODE"

# --- FIRE by the player on turn shows on both screens ------------------------------------
# Each clicks FIRE on the bar at the bottom of their own screen; only the one on
# turn is answered.
fire_both
wait_for 5 "the shot on the host's screen" field_changed host "$E2E_TMP/field-host.png"
wait_for 5 "the shot on the joiner's screen" field_changed join "$E2E_TMP/field-join.png"

# --- Escape on one side brings both back to the menu -----------------------------------------
escape_to_menus host 5

# --- SIGKILL of one side: the other is back at its menu within 5 s ---------------------------
start_from host
kill -KILL "$JOIN_PID"
wait "$JOIN_PID" 2>/dev/null
JOIN_PID=""
t0=$(date +%s%N)
host_heard() { grep -q "connection is lost\|has left" "$E2E_TMP/host.err"; }
menu_on_alone() { snap host alone && menu_view alone >/dev/null; }
# The menu fades in from there: the match gone from the screen is the sign.
host_left_match() { alive "$HOST_PID" && snap host alone && ! shows_match alone; }
wait_for 5 "the host's menu after the joiner was killed" host_left_match
note "the host was back at its menu $((($(date +%s%N) - t0) / 1000000)) ms after the kill"
host_heard || fail "the host did not say the other player was lost: $(cat "$E2E_TMP/host.err")"
wait_for 5 "the host's faded-in menu" menu_on_alone
host_says_lost() { snap host words && status_shown words; }
wait_for 5 "the host's words on the lost player" host_says_lost

alive "$HOST_PID" || fail "the host did not survive"

# --- the host waits for another player, and a new copy joins it ---------------------------
host_waits() { grep -q "Waiting for another player; join code: $CODE" "$E2E_TMP/host.out"; }
wait_for 10 "the host's word that it waits again" host_waits
DISPLAY=$JOIN_DISPLAY env "${ENVS[@]}" "$GAME" --join "127.0.0.1:$PORT" "$CODE" >"$E2E_TMP/join2.out" 2>"$E2E_TMP/join2.err" &
JOIN_PID=$!
joined_again() { alive "$JOIN_PID" || fail "the new copy ended: $(cat "$E2E_TMP/join2.err")"; grep -q 'Joined' "$E2E_TMP/join2.out"; }
wait_for 10 "the new copy joining" joined_again
host_heard_join() { grep -q "A player has joined" "$E2E_TMP/host.out"; }
wait_for 5 "the host's word of the new player" host_heard_join

# --- a copy stopped past the silence rule learns, once it runs again, that the host gave up ---
kill -STOP "$JOIN_PID"
host_gave_up() { [ "$(grep -c "Waiting for another player" "$E2E_TMP/host.out")" -ge 2 ]; }
wait_for 10 "the host giving up on the stopped copy" host_gave_up
kill -CONT "$JOIN_PID"
told_at_once() { grep -q "the other player has left" "$E2E_TMP/join2.err"; }
wait_for 5 "the resumed copy's word that the host has gone" told_at_once
grep -q "no word from the other player" "$E2E_TMP/join2.err" &&
  fail "the resumed copy waited out its own silence rule: $(cat "$E2E_TMP/join2.err")"
kill -KILL "$JOIN_PID"
wait "$JOIN_PID" 2>/dev/null
JOIN_PID=""

alive "$HOST_PID" || fail "the host did not survive"
kill -TERM "$HOST_PID"
wait "$HOST_PID" 2>/dev/null
HOST_PID=""
echo "PASS"
