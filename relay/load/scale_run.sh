#!/usr/bin/env bash
# The relay's scale run, all on 127.0.0.1: three relays behind HAProxy, which
# hashes each room's routing characters (consistent hashing) so both seats of a
# room reach the same relay. ROOMS rooms play at a match's rate for SECONDS;
# then one relay is killed with SIGKILL (its rooms must close, the others must
# go on), restarted, and NEW more rooms must pair (some on it).
#
#   relay/load/scale_run.sh BUILD_DIR [ROOMS] [SECONDS] [NEW]   (defaults 200 5 60)
#   PINNED=1 relay/load/scale_run.sh BUILD_DIR [ROOMS] [SECONDS]
#       one relay on two cores (taskset), no proxy, no kill: its latency and memory;
#       PIN_CORES=13,14 names them (default: the last two the script may use)
#   RATE=40 JOINER_RATE=10 THREADS=4 OPEN_PER_SECOND=500 LOAD_ARGS=--spin RELAY_ARGS=...:
#       messages a second from the creator's seat (60) and the joiner's (RATE),
#       generator threads (2), rooms opened a second (1000), more options
#
# Prints the figures and "PASS" or "FAIL: why"; the status says the same. The
# figures are measurements, never pass marks: only pairing and the kill's effects
# are checked. The relay ctest test runs the small size.
set -euo pipefail
BUILD=$(cd "${1:?usage: scale_run.sh BUILD_DIR [ROOMS] [SECONDS] [NEW]}" && pwd)
ROOMS=${2:-200}
SECONDS_OF_TRAFFIC=${3:-5}
NEW=${4:-60}
RELAY=$BUILD/relay/antipodes-relay
LOAD=$BUILD/relay/antipodes-relay-load
THREADS=${THREADS:-2}
# The pinned relay's two cores: the last two this script may use, unless given.
PIN_CORES=${PIN_CORES:-$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-2:])))')}
RATE=${RATE:-60}  # messages a second from each seat (the creator's, as the seat on turn)
JOINER_RATE=${JOINER_RATE:-$RATE}  # the joiner's (the seat waiting for its turn)
OPEN_PER_SECOND=${OPEN_PER_SECOND:-1000}  # rooms opened a second
RELAY_ARGS=${RELAY_ARGS:-}  # more options for every relay
LOAD_ARGS=${LOAD_ARGS:-}  # more for the generator (--spin)
WORK=$(mktemp -d /tmp/antipodes-scale-XXXXXX)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$WORK"/*.log; do echo "--- $f"; tail -5 "$f"; done; exit 1; }

# Waits up to $3 seconds (default 30) for a line matching $2 in file $1.
wait_line() {
  local file=$1 pattern=$2 limit=${3:-30} end=$((SECONDS + ${3:-30}))
  while ! grep -q -- "$pattern" "$file" 2>/dev/null; do
    [ $SECONDS -lt $end ] || fail "no '$pattern' in $(basename "$file") within ${limit}s"
    sleep 0.05
  done
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
metric() { curl -s "http://127.0.0.1:$1/metrics" | awk -v m="$2" '$1 == m {print $2}'; }
HZ=$(getconf CLK_TCK)
# How busy the cores of the run were between two copies of /proc/stat, and how
# much of their time the hypervisor took (steal): on a shared virtual machine
# that share is time no process of the run had.
cores_report() {  # cores_report STAT_BEFORE STAT_AFTER CORE_LIST
  python3 - "$@" <<'PY'
import os, sys
mine = {"cpu" + c for c in sys.argv[3].split(",")}
def read(p):
    return {f[0]: list(map(int, f[1:9])) for f in (l.split() for l in open(p)) if f[0] in mine}
a, b = read(sys.argv[1]), read(sys.argv[2])
total = busy = steal = 0
for k in a:
    d = [y - x for x, y in zip(a[k], b[k])]
    total += sum(d); busy += sum(d) - d[3] - d[4]; steal += d[7]
print("cores %s: busy %.0f %%, stolen by the hypervisor %.0f %%" % (sys.argv[3], 100 * busy / total, 100 * steal / total))
PY
}
MY_CORES=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')

start_relay() {  # start_relay INDEX PORT [taskset cores]
  local i=$1 port=$2
  local cmd=("$RELAY" --listen "127.0.0.1:$port" --trust-proxy $RELAY_ARGS)
  [ -n "${3:-}" ] && cmd=(taskset -c "$3" "${cmd[@]}")
  "${cmd[@]}" 2>"$WORK/relay$i.log" &
  RELAY_PID[$i]=$!
  PIDS+=("$!")
  wait_line "$WORK/relay$i.log" "listening on 127.0.0.1:$port"
}

declare -a RELAY_PID RELAY_PORT

if [ "${PINNED:-0}" = 1 ]; then
  RELAY_PORT[0]=$(free_port)
  start_relay 0 "${RELAY_PORT[0]}" "$PIN_CORES"
  pid=${RELAY_PID[0]}
  rss0=$(rss_kb "$pid")
  "$LOAD" --url "ws://127.0.0.1:${RELAY_PORT[0]}/relay" --rooms "$ROOMS" --seconds "$SECONDS_OF_TRAFFIC" \
    --threads "$THREADS" --rate "$RATE" \
    --joiner-rate "$JOINER_RATE" --open-per-second "$OPEN_PER_SECOND" $LOAD_ARGS >"$WORK/load.log" 2>&1 &
  load=$!
  PIDS+=("$load")
  wait_line "$WORK/load.log" "^paired" 180
  cp /proc/stat "$WORK/stat0"
  c0=$(cpu_ticks "$pid"); f0=$(metric "${RELAY_PORT[0]}" antipodes_relay_messages_forwarded_total); t0=$(date +%s.%N)
  wait_line "$WORK/load.log" "^traffic" $((SECONDS_OF_TRAFFIC + 60))
  cp /proc/stat "$WORK/stat1"
  c1=$(cpu_ticks "$pid"); f1=$(metric "${RELAY_PORT[0]}" antipodes_relay_messages_forwarded_total); t1=$(date +%s.%N)
  rss1=$(rss_kb "$pid")
  wait "$load" || fail "the load generator: $(tail -1 "$WORK/load.log")"
  cat "$WORK/load.log"
  awk -v c0="$c0" -v c1="$c1" -v hz="$HZ" -v t0="$t0" -v t1="$t1" -v f0="$f0" -v f1="$f1" \
      -v r0="$rss0" -v r1="$rss1" -v rooms="$ROOMS" 'BEGIN {
    s = t1 - t0; cpu = (c1 - c0) / hz / s
    printf "pinned relay (2 cores): %d rooms, CPU %.2f cores, %.0f messages/s forwarded, %.0f per core, RSS %d KB (idle %d KB), %.1f KB per room (the generator: generator_cores above)\n",
      rooms, cpu, (f1 - f0) / s, (f1 - f0) / s / (cpu > 0 ? cpu : 1), r1, r0, (r1 - r0) / rooms }'
  cores_report "$WORK/stat0" "$WORK/stat1" "$PIN_CORES"
  cores_report "$WORK/stat0" "$WORK/stat1" "$MY_CORES"
  echo PASS
  exit 0
fi

FRONT=$(free_port)
STATS=$(free_port)
for i in 0 1 2; do
  RELAY_PORT[$i]=$(free_port)
  start_relay $i "${RELAY_PORT[$i]}"
done
cat >"$WORK/haproxy.cfg" <<CFG
global
  maxconn 9000
defaults
  mode http
  maxconn 9000
  timeout connect 5s
  timeout client 60s
  timeout server 60s
  timeout tunnel 1h
  timeout http-request 10s
  timeout client-fin 5s
  timeout server-fin 5s
frontend play
  bind 127.0.0.1:$FRONT
  http-request set-header X-Forwarded-For %[src]
  default_backend relays
backend relays
  # "/relay/RR/...": the hash takes the path up to its second level, the two
  # routing characters, the same for the room's creator and its joiner.
  balance uri depth 2
  hash-type consistent
  option httpchk GET /metrics
  # A relay that is killed closes its connections at once; the checks only
  # steer new rooms, and must not mark a busy relay down.
  default-server check inter 1s fall 3 rise 2
  timeout check 5s
  server r0 127.0.0.1:${RELAY_PORT[0]}
  server r1 127.0.0.1:${RELAY_PORT[1]}
  server r2 127.0.0.1:${RELAY_PORT[2]}
listen stats
  bind 127.0.0.1:$STATS
  stats enable
  stats uri /stats
CFG
haproxy -c -f "$WORK/haproxy.cfg" >/dev/null || fail "haproxy refuses its configuration"
haproxy -db -f "$WORK/haproxy.cfg" >"$WORK/haproxy.log" 2>&1 &
HAPROXY=$!
PIDS+=("$HAPROXY")
server_up() {  # server_up NAME: HAProxy's health check counts it UP
  curl -s "http://127.0.0.1:$STATS/stats;csv" | awk -F, -v s="$1" '$1 == "relays" && $2 == s {print $18}' | grep -q '^UP'
}
end=$((SECONDS + 30))
until server_up r0 && server_up r1 && server_up r2; do
  [ $SECONDS -lt $end ] || fail "HAProxy does not see the three relays up"
  sleep 0.05
done

for i in 0 1 2; do RSS0[$i]=$(rss_kb "${RELAY_PID[$i]}"); done
"$LOAD" --url "ws://127.0.0.1:$FRONT/relay" --rooms "$ROOMS" --seconds "$SECONDS_OF_TRAFFIC" --threads "$THREADS" --rate "$RATE" \
    --joiner-rate "$JOINER_RATE" --open-per-second "$OPEN_PER_SECOND" $LOAD_ARGS \
  --kill --new-rooms "$NEW" >"$WORK/load.log" 2>&1 &
LOADPID=$!
PIDS+=("$LOADPID")
wait_line "$WORK/load.log" "^paired" 180
grep -q "^paired $ROOMS/$ROOMS" "$WORK/load.log" || fail "not every room paired: $(grep ^paired "$WORK/load.log")"
cpu_all() { local n=0; for i in 0 1 2; do n=$((n + $(cpu_ticks "${RELAY_PID[$i]}"))); done; echo $n; }
fwd_all() { local n=0; for i in 0 1 2; do n=$((n + $(metric "${RELAY_PORT[$i]}" antipodes_relay_messages_forwarded_total))); done; echo $n; }
cp /proc/stat "$WORK/stat0"
c0=$(cpu_all); h0=$(cpu_ticks "$HAPROXY"); g0=$(cpu_ticks "$LOADPID"); f0=$(fwd_all); t0=$(date +%s.%N)
wait_line "$WORK/load.log" "^traffic" $((SECONDS_OF_TRAFFIC + 60))
cp /proc/stat "$WORK/stat1"
c1=$(cpu_all); h1=$(cpu_ticks "$HAPROXY"); g1=$(cpu_ticks "$LOADPID"); f1=$(fwd_all); t1=$(date +%s.%N)
rss_sum=0; rss0_sum=0
for i in 0 1 2; do
  ROOMS_ON[$i]=$(metric "${RELAY_PORT[$i]}" 'antipodes_relay_rooms{state="playing"}')
  rss_sum=$((rss_sum + $(rss_kb "${RELAY_PID[$i]}"))); rss0_sum=$((rss0_sum + RSS0[$i]))
done
total=$((ROOMS_ON[0] + ROOMS_ON[1] + ROOMS_ON[2]))
[ "$total" = "$ROOMS" ] || fail "the relays hold $total rooms, not $ROOMS"

wait_line "$WORK/load.log" "^ready" 60
VICTIM=1
victim_rooms=${ROOMS_ON[$VICTIM]}
kill -9 "${RELAY_PID[$VICTIM]}"
kill -USR1 "$LOADPID"
wait "${RELAY_PID[$VICTIM]}" 2>/dev/null || true
wait_line "$WORK/load.log" "^waiting" 60
start_relay $VICTIM "${RELAY_PORT[$VICTIM]}"
end=$((SECONDS + 30))
until server_up r$VICTIM; do
  [ $SECONDS -lt $end ] || fail "HAProxy does not see the restarted relay up"
  sleep 0.05
done
kill -USR2 "$LOADPID"
status=0
wait "$LOADPID" || status=$?
cat "$WORK/load.log"
created=$(metric "${RELAY_PORT[$VICTIM]}" antipodes_relay_rooms_created_total)
closed=$(sed -n 's/^killed closed_rooms=\([0-9]*\).*/\1/p' "$WORK/load.log")

echo "rooms per relay: ${ROOMS_ON[*]} (relay $VICTIM killed, holding $victim_rooms)"
awk -v c0="$c0" -v c1="$c1" -v h0="$h0" -v h1="$h1" -v g0="$g0" -v g1="$g1" -v hz="$HZ" -v t0="$t0" -v t1="$t1" -v f0="$f0" -v f1="$f1" \
    -v r0="$rss0_sum" -v r1="$rss_sum" -v rooms="$ROOMS" 'BEGIN {
  s = t1 - t0; cpu = (c1 - c0) / hz / s; hcpu = (h1 - h0) / hz / s; gcpu = (g1 - g0) / hz / s
  printf "relays: CPU %.3f cores for %d rooms (%.3f cores per 1000 rooms), HAProxy %.3f cores, load generator %.3f cores\n", cpu, rooms, cpu * 1000 / rooms, hcpu, gcpu
  printf "relays: %.0f messages/s forwarded, %.0f per relay core\n", (f1 - f0) / s, (f1 - f0) / s / (cpu > 0 ? cpu : 1)
  printf "relays: RSS %d KB (idle %d KB), %.0f KB per 1000 rooms\n", r1, r0, (r1 - r0) * 1000 / rooms }'
cores_report "$WORK/stat0" "$WORK/stat1" "$MY_CORES"
echo "restarted relay took $created new rooms"
[ "$status" = 0 ] || fail "the load generator: $(tail -1 "$WORK/load.log")"
[ "$closed" = "$victim_rooms" ] || fail "$closed rooms closed after the kill, but the killed relay held $victim_rooms"
[ "${created:-0}" -gt 0 ] || fail "the restarted relay took no new room"
echo PASS
