#!/usr/bin/env bash
# The game online over wss:// with a private certificate authority, as deployed:
# a relay behind HAProxy ending TLS, with the packaged configuration
# (packaging/haproxy-antipodes-relay.cfg) given this test's port, certificate
# and one relay. The test makes a throw-away authority, a certificate from it for
# 127.0.0.1 and localhost, and a second authority. Two copies given the first
# (--relay-ca) meet by the room's link and show their menus connected; a copy
# given the other authority, and one given none (the system's store, which knows
# neither), are refused: each says why on its terminal and in its window, and
# plays alone. About 20 s.
set -uo pipefail
GAME=${1:?usage: online_tls_test.sh path/to/antipodes}
RELAY=${RELAY:-$(dirname "$GAME")/relay/antipodes-relay}
HERE=$(dirname "$0")
source "$HERE/lib.sh"
source "$HERE/two_screens.sh"
need Xvfb xdotool import od awk python3
if [ ! -x "$RELAY" ]; then
  echo "SKIP: no relay at $RELAY (a build without ANTIPODES_RELAY)"
  exit 77
fi
for tool in haproxy openssl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: no $tool, for TLS in front of the relay (./build.sh test installs it)"
    exit 77
  fi
done

# The private keys live apart from the rest and go at the end even when a
# failure keeps the test's folder; HAProxy ends before the copies' X servers.
KEYS=$E2E_TMP/keys
PROXY_PID=""
cleanup_tls() {
  local status=$?
  [ -n "$PROXY_PID" ] && kill -KILL "$PROXY_PID" 2>/dev/null
  rm -rf "$KEYS"
  cleanup_two_screens "$status"
}
trap cleanup_tls EXIT

# --- the authorities and the relay's certificate ------------------------------------------
mkdir -m 700 "$KEYS"
CA=$E2E_TMP/ca.pem OTHER_CA=$E2E_TMP/other-ca.pem
tls() {  # tls ARG...: openssl, its words kept (never a key: those go to files)
  openssl "$@" >>"$E2E_TMP/openssl.log" 2>&1 || fail "openssl $1 failed: $(tail -n 3 "$E2E_TMP/openssl.log")"
}
P256=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc)  # quick to make, unlike RSA
tls req -x509 "${P256[@]}" -keyout "$KEYS/ca.key" -out "$CA" -days 1 -subj "/CN=Antipodes test authority"
tls req -x509 "${P256[@]}" -keyout "$KEYS/other-ca.key" -out "$OTHER_CA" -days 1 -subj "/CN=Another authority"
tls req "${P256[@]}" -keyout "$KEYS/relay.key" -out "$KEYS/relay.csr" -subj /CN=localhost
printf 'subjectAltName = IP:127.0.0.1, DNS:localhost\n' >"$KEYS/relay.ext"
tls x509 -req -in "$KEYS/relay.csr" -CA "$CA" -CAkey "$KEYS/ca.key" -set_serial 1 -days 1 \
  -extfile "$KEYS/relay.ext" -out "$E2E_TMP/relay.pem"
cat "$E2E_TMP/relay.pem" "$KEYS/relay.key" >"$KEYS/front.pem"  # HAProxy's crt: certificate and key

# --- the relay, and HAProxy in front of it ----------------------------------------------
"$RELAY" --listen 127.0.0.1:0 --trust-proxy 2>"$E2E_TMP/relay.log" &
RELAY_PID=$!
relay_listens() { grep -q 'listening on 127.0.0.1:' "$E2E_TMP/relay.log"; }
wait_for 10 "the relay to listen" relay_listens
RELAY_PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$E2E_TMP/relay.log" | head -n 1)
FRONT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

# The deployment's own configuration: only the address it listens on, its
# certificate, its relays and its connections differ (200,000 connections take
# 400,000 descriptors, more than a test's limit may allow).
sed -e "s|^  bind :443 ssl crt /etc/haproxy/certs/antipodes.pem |  bind 127.0.0.1:$FRONT ssl crt $KEYS/front.pem |" \
  -e "s|^  server r0 127.0.0.1:35141\$|  server r0 127.0.0.1:$RELAY_PORT|" -e '/^  server r[12] /d' \
  -e 's|^  maxconn 200000$|  maxconn 100|' \
  "$HERE/../../packaging/haproxy-antipodes-relay.cfg" >"$E2E_TMP/haproxy.cfg"
grep -q "^  bind 127.0.0.1:$FRONT ssl crt " "$E2E_TMP/haproxy.cfg" &&
  grep -q "^  server r0 127.0.0.1:$RELAY_PORT\$" "$E2E_TMP/haproxy.cfg" &&
  grep -q "^  maxconn 100\$" "$E2E_TMP/haproxy.cfg" ||
  fail "packaging/haproxy-antipodes-relay.cfg no longer has the lines this test adapts"
haproxy -c -q -f "$E2E_TMP/haproxy.cfg" >"$E2E_TMP/haproxy.log" 2>&1 ||
  fail "HAProxy refuses the configuration: $(cat "$E2E_TMP/haproxy.log")"
haproxy -db -f "$E2E_TMP/haproxy.cfg" >>"$E2E_TMP/haproxy.log" 2>&1 &
PROXY_PID=$!
proxy_listens() {
  alive "$PROXY_PID" || fail "HAProxy ended: $(cat "$E2E_TMP/haproxy.log")"
  (exec 3<>"/dev/tcp/127.0.0.1/$FRONT") 2>/dev/null
}
wait_for 10 "HAProxy to listen" proxy_listens
URL="wss://127.0.0.1:$FRONT/relay"
note "relay at $URL, TLS ending at HAProxy"

# --- the host, with the authority; a copy with another authority is refused ---------------
start_two_screens
start_copy host --online "$URL" --relay-ca "$CA"
told_at_menu "the relay's certificate is not from the authority in $OTHER_CA" \
  --online "$URL" --relay-ca "$OTHER_CA"
wait_for 10 "the host's room link" said host '^Room link: https://127\.0\.0\.1:'"$FRONT"'/#room='
LINK=$(host_room_link)
note "host waits in the room at $LINK"

# --- the joiner, with the authority; a copy without it is refused ------------------------
start_copy join --join "$LINK" --relay-ca "$CA"
told_at_menu "the relay's certificate is not from an authority this computer trusts (--relay-ca FILE" \
  --join "$LINK"
wait_for 10 "the joiner's word that it joined" said join "^Joined the room"
wait_for 10 "the host's word of the player" said host "^A player has joined the room"

# --- both at their menus, connected ----------------------------------------------------------
on host xdotool mousemove 20 20 click 1 # cut the intros short
on join xdotool mousemove 20 20 click 1
wait_for 20 "the host's menu" menu_on host cut
wait_for 20 "the joiner's menu" menu_on join cut
for side in host join; do
  status_shown "menu-$side" || fail "the $side's menu says nothing of its connection"
done
grep -qi "certificate\|TLS" "$E2E_TMP/host.err" "$E2E_TMP/join.err" &&
  fail "a copy with the authority spoke of TLS: $(cat "$E2E_TMP/host.err" "$E2E_TMP/join.err")"

kill -TERM "$HOST_PID" "$JOIN_PID"
wait "$HOST_PID" "$JOIN_PID" 2>/dev/null
HOST_PID="" JOIN_PID=""
echo "PASS"
