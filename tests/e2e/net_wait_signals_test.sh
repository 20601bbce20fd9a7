#!/usr/bin/env bash
# A copy waiting for its partner, its window open at its menu, ends at the first
# SIGTERM or Ctrl+C (SIGINT), with status 0, as every other phase of the game
# does: a host nobody joins, and a joiner whose host never answers (it would
# give up asking only after 15 s, and play alone). Each case waits until the process has taken the signals over
# and is waiting, sends one signal, and waits for it to end. About 2 s.
#
#   bash tests/e2e/net_wait_signals_test.sh BUILD/antipodes
set -uo pipefail
GAME=${1:?usage: net_wait_signals_test.sh path/to/antipodes}
source "$(dirname "$0")/lib.sh"
need awk Xvfb
start_x

# catches SIG PID: whether the process has its own handler for signal number SIG.
catches() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$2/status" 2>/dev/null)
  [ -n "$mask" ] && (((0x$mask >> ($1 - 1)) & 1))
}
host_waits() { grep -q 'Join code:' "$E2E_TMP/game.out"; }
# A joiner is waiting once its socket is open (ENet's connection set-up is resent
# until the host answers, which this one never does).
join_waits() { ls -l "/proc/$GAME_PID/fd" 2>/dev/null | grep -q 'socket:'; }

# The discard port: no game listens there, and ENet's unconnected socket learns
# nothing from an ICMP answer, so the joiner just goes on asking.
SILENT_PORT=9

# name | signal | arguments | what shows it is waiting
CASES=(
  "host, SIGTERM|TERM|--host 0|host_waits"
  "host, Ctrl+C|INT|--host 0|host_waits"
  "join a silent address, SIGTERM|TERM|--join 127.0.0.1:$SILENT_PORT K7QX2M|join_waits"
  "join a silent address, Ctrl+C|INT|--join 127.0.0.1:$SILENT_PORT K7QX2M|join_waits"
)
for c in "${CASES[@]}"; do
  IFS='|' read -r name sig args waiting <<<"$c"
  # shellcheck disable=SC2086  # the arguments are split on purpose
  start_game "$GAME" SDL_AUDIODRIVER=dummy -- $args
  wait_for 10 "$name: its signal handlers" catches "$(kill -l "$sig")" "$GAME_PID"
  wait_for 10 "$name: its wait for a partner" "$waiting"
  kill "-$sig" "$GAME_PID"
  # The deadline is well inside the joiner's own 15 s; a host would wait for ever.
  wait_exit 10 || fail "$name: still running 10 s after one SIG$sig"
  [ "$STOP_STATUS" = 0 ] || fail "$name: ended with status $STOP_STATUS: $(tail -n 3 "$E2E_TMP/game.err")"
  note "$name: ended with status 0"
done
