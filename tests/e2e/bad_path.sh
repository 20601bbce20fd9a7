# Network namespaces of this run joined by wires that delay (and may drop)
# what crosses them, for the bad-network tests and the network delay figures.
# Sourced after lib.sh, not run. Needs root and the Debian packages iproute2,
# nftables and vde2. This kernel has no netem: a wire is two bridges in a
# namespace of its own, each holding one end of a player's veth pair and a tap
# device, the taps joined through a vde hub and wirefilter, which delays.
#
# The caller defines bad_path_unable WORDS: what to do where the machine cannot
# make them (a test skips with status 77, a figure script fails). Its clean-up
# calls bad_path_end after its own programs have ended (two_screens.sh's
# cleanup_two_screens does, after the copies).
#
#   bad_path_start PREFIX        checks root and the tools; makes the wire's namespace
#   bad_path_ns VAR LETTER       makes namespace PREFIX LETTER -SUFFIX, its name in VAR
#   bad_path_wire N NS_A ADDR_A NS_B ADDR_B DELAY
#                                wire N between two namespaces (addresses with their
#                                /prefix), DELAY each way as wirefilter's -d takes it
#                                ("100+20": 100 ms, give or take 20)
#   bad_path_drop NS PROTO PORT PERCENT
#                                PERCENT of the PROTO (tcp, udp) packets of PORT dropped
#                                each way on NS's wires (never on its own loopback)
#   bad_path_dropped NS          the drop counters, for a note
BAD_SUF=$(printf '%04x' $((RANDOM)))
BAD_PREFIX="" BAD_W=""
BAD_NS=()
BAD_PIDS=()

bad_path_start() {
  BAD_PREFIX=$1
  [ "$(id -u)" = 0 ] || bad_path_unable "network namespaces need root"
  local tool
  for tool in ip nft vde_switch wirefilter; do
    command -v "$tool" >/dev/null 2>&1 || bad_path_unable "missing '$tool' (./build.sh test installs it)"
  done
  BAD_W=${BAD_PREFIX}w-$BAD_SUF
  ip netns add "$BAD_W" 2>/dev/null || bad_path_unable "this machine does not let the test make network namespaces"
  BAD_NS+=("$BAD_W")
  ip netns exec "$BAD_W" ip link set lo up
}

bad_path_ns() {
  local ns=$BAD_PREFIX$2-$BAD_SUF
  ip netns add "$ns" || bad_path_unable "could not make the namespace $ns"
  BAD_NS+=("$ns")
  ip netns exec "$ns" ip link set lo up
  printf -v "$1" '%s' "$ns"
}

# The wire N: NS_A -- veth -- bridge bNa + tap tNa == vde hub == wirefilter == tap tNb + bridge bNb -- veth -- NS_B
bad_path_wire() {
  local n=$1 ns_a=$2 addr_a=$3 ns_b=$4 addr_b=$5 delay=$6 side ns addr dev
  local sock=$E2E_TMP/vde$n
  local -a on_w=(ip netns exec "$BAD_W")
  for side in a b; do
    if [ "$side" = a ]; then ns=$ns_a addr=$addr_a; else ns=$ns_b addr=$addr_b; fi
    ip link add "wire$n" netns "$ns" type veth peer name "w$n$side" netns "$BAD_W" ||
      bad_path_unable "no veth pairs here"
    "${on_w[@]}" ip tuntap add dev "t$n$side" mode tap || bad_path_unable "no tap devices here"
    "${on_w[@]}" ip link add "b$n$side" type bridge || bad_path_unable "no bridges here"
    "${on_w[@]}" ip link set "w$n$side" master "b$n$side"
    "${on_w[@]}" ip link set "t$n$side" master "b$n$side"
    for dev in "w$n$side" "t$n$side" "b$n$side"; do "${on_w[@]}" ip link set "$dev" up; done
    ip netns exec "$ns" ip addr add "$addr" dev "wire$n"
    ip netns exec "$ns" ip link set "wire$n" up
  done
  "${on_w[@]}" vde_switch --daemon --hub --tap "t${n}a" --sock "$sock" --pidfile "$sock.switch.pid" \
    >"$sock.switch.log" 2>&1 </dev/null ||
    bad_path_unable "vde_switch cannot take a tap device here: $(cat "$sock.switch.log")"
  poll 10 test -s "$sock.switch.pid" || fail "vde_switch did not start: $(cat "$sock.switch.log")"
  BAD_PIDS+=("$(cat "$sock.switch.pid")")
  "${on_w[@]}" wirefilter --daemon --pidfile "$sock.filter.pid" -v "$sock:tap://t${n}b" -d "$delay" \
    >"$sock.filter.log" 2>&1 </dev/null || fail "wirefilter did not start: $(cat "$sock.filter.log")"
  poll 10 test -s "$sock.filter.pid" || fail "wirefilter did not start"
  BAD_PIDS+=("$(cat "$sock.filter.pid")")
}

bad_path_drop() {
  local ns=$1 proto=$2 port=$3 percent=$4
  ip netns exec "$ns" nft -f - <<NFT || bad_path_unable "nftables cannot filter here"
table inet antipodes_loss {
  chain input { type filter hook input priority 0; iifname != "lo" $proto dport $port numgen random mod 100 < $percent counter drop; }
  chain output { type filter hook output priority 0; oifname != "lo" $proto sport $port numgen random mod 100 < $percent counter drop; }
}
NFT
}

bad_path_dropped() {
  ip netns exec "$1" nft list table inet antipodes_loss | grep -o 'packets [0-9]*' | tr '\n' ' '
}

# Ends the wires' programs (and anything else left in the wire's namespace) and
# removes every namespace made.
bad_path_end() {
  local p ns
  for p in "${BAD_PIDS[@]}"; do kill -KILL "$p" 2>/dev/null; done
  [ -n "$BAD_W" ] && ip netns pids "$BAD_W" 2>/dev/null | xargs -r kill -KILL 2>/dev/null
  for ns in "${BAD_NS[@]}"; do ip netns del "$ns" 2>/dev/null; done
  BAD_PIDS=() BAD_NS=()
}
