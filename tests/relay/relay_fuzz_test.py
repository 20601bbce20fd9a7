#!/usr/bin/env python3
"""Throws broken and hostile traffic at a running antipodes-relay (built with
AddressSanitizer in ./build.sh test) while a witness room plays beside it:
random and truncated WebSocket frames, oversize frames, text frames with
invalid UTF-8, unmasked frames, floods, oversize requests, half-open and slow
connections, bursts of messages with pings among them. Passes when the relay
neither crashes nor reports a fault, its memory stays bounded over rounds of
the same abuse, the witness room goes on unharmed, and SIGTERM still ends it
cleanly.

    relay_fuzz_test.py RELAY_BINARY [ROUNDS]

Each attack comes from an address of its own (127.0.A.B), as strangers would;
the slow connections are bounded by the relay's handshake timeout (10 s).
About 30 s."""
import base64
import faulthandler
import os
import random
import re
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

RELAY = sys.argv[1]
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
rng = random.Random(1234)
next_address = [0]


def address():
    next_address[0] += 1
    n = next_address[0]
    return "127.0.%d.%d" % (10 + n // 250, n % 250 + 1)


def fail(why):
    print("FAIL:", why, flush=True)
    for p in started:
        p.kill()
    os._exit(1)


def deadline_wait(test, seconds, what):
    end = time.monotonic() + seconds
    while not test():
        if time.monotonic() > end:
            fail("%s: not within %d s" % (what, seconds))
        time.sleep(0.02)


def frame(opcode, payload, mask=True, fin=True):
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    m = 0x80 if mask else 0
    if n < 126:
        head += bytes([m | n])
    elif n < 65536:
        head += bytes([m | 126]) + struct.pack(">H", n)
    else:
        head += bytes([m | 127]) + struct.pack(">Q", n)
    if not mask:
        return head + payload
    key = os.urandom(4)
    return head + key + bytes(b ^ key[i % 4] for i, b in enumerate(payload))


class Client:
    """A WebSocket client by hand: it can say anything."""

    def __init__(self, port, path=None, source=None, answer_pings=True):
        self.answer_pings = answer_pings
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(source or address(), 0))
        self.buf = b""
        self.close_code = None
        self.close_reason = ""
        self.closed = False
        if path is not None:
            key = base64.b64encode(os.urandom(16)).decode()
            self.sock.sendall(("GET %s HTTP/1.1\r\nHost: relay\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, key)).encode())
            while b"\r\n\r\n" not in self.buf:
                data = self.sock.recv(4096)
                if not data:
                    fail("the relay hung up during an upgrade to " + path)
                self.buf += data
            head, self.buf = self.buf.split(b"\r\n\r\n", 1)
            if not head.startswith(b"HTTP/1.1 101"):
                fail("no upgrade: " + head.decode(errors="replace"))

    def send(self, data):
        try:
            self.sock.sendall(data)
            return True
        except OSError:
            return False

    def messages(self, wait=0.0):
        """Whole frames that have come: (opcode, payload)."""
        out = []
        ready = select.select([self.sock], [], [], wait)[0]
        while ready and not self.closed:
            try:
                data = self.sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                self.closed = True
                break
            self.buf += data
            ready = select.select([self.sock], [], [], 0)[0]
        while len(self.buf) >= 2:
            op, n = self.buf[0] & 0x0F, self.buf[1] & 0x7F
            if self.buf[1] & 0x80:
                fail("the relay sent a masked frame")
            at = 2
            if n == 126:
                n, at = struct.unpack(">H", self.buf[2:4])[0], 4
            elif n == 127:
                n, at = struct.unpack(">Q", self.buf[2:10])[0], 10
            if len(self.buf) < at + n:
                break
            payload, self.buf = self.buf[at:at + n], self.buf[at + n:]
            if op == 9 and self.answer_pings:  # answered, as every live client does
                self.send(frame(10, payload))
            if op == 8:
                self.close_code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else 1005
                self.close_reason = payload[2:].decode(errors="replace")
                self.send(frame(8, payload[:2]))
            out.append((op, payload))
        return out

    def wait_closed(self, seconds, what):
        deadline_wait(lambda: self.messages(0.05) is not None and (self.closed or self.close_code is not None),
                      seconds, what)
        return self.close_code, self.close_reason

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def start_relay():
    log = tempfile.NamedTemporaryFile(prefix="antipodes-relay-fuzz-", delete=False)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0", UBSAN_OPTIONS="print_stacktrace=1")
    proc = subprocess.Popen([RELAY, "--listen", "127.0.0.1:0"], stdout=subprocess.DEVNULL, stderr=log, env=env)
    started.append(proc)
    text = lambda: open(log.name, errors="replace").read()
    deadline_wait(lambda: "listening on" in text() or proc.poll() is not None, 20, "the relay to listen")
    port = int(re.search(r"listening on 127\.0\.0\.1:(\d+)", text()).group(1))
    return proc, port, text, log.name


started = []  # the relay, killed if the test fails


def rss_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS"):
            return int(line.split()[1])
    return 0


def make_pair(port):
    creator = Client(port, "/relay/7K/new")
    got = []
    deadline_wait(lambda: got.extend(creator.messages(0.05)) or any(op == 1 for op, _ in got), 10, "a room code")
    code = [p for op, p in got if op == 1][0].decode()[5:]
    joiner = Client(port, "/relay/%s/%s" % (code[:2], code[2:]))
    seen = []
    deadline_wait(lambda: seen.extend(joiner.messages(0.05)) or (1, b"paired") in seen, 10, "the pairing")
    deadline_wait(lambda: got.extend(creator.messages(0.05)) or (1, b"paired") in got, 10, "the pairing")
    return creator, joiner


def attacks(port):
    """Every kind of abuse once; returns the close codes seen, by attack."""
    seen = {}
    # Bytes that are no HTTP at all, and a request far over the size bound.
    for junk in (os.urandom(3000), b"GET /relay/7K/new HTTP/1.1\r\nHost: x\r\nX-Pad: " + b"a" * 5000 + b"\r\n\r\n"):
        c = Client(port)
        c.send(junk)
        c.wait_closed(15, "junk before the upgrade")
        c.close()
    a, b = make_pair(port)
    cases = {
        "oversize frame": frame(2, os.urandom(64 * 1024)),
        "oversize in fragments": frame(2, os.urandom(3000), fin=False) + frame(0, os.urandom(3000)),
        "huge declared length": b"\x82\xff" + struct.pack(">Q", 1 << 62) + os.urandom(4) + os.urandom(100),
        "invalid UTF-8 text": frame(1, b"\xff\xfe\xc3\x28 not text"),
        "text": frame(1, b"hello"),
        "unmasked frame": frame(2, b"abc", mask=False),
        "flood": b"".join(frame(2, b"x" * 8) for _ in range(3000)),
        "ping flood": b"".join(frame(9, b"") for _ in range(3000)),
    }
    for name, data in cases.items():
        c, d = make_pair(port)
        c.send(data)
        seen[name] = c.wait_closed(15, name)[0]
        d.wait_closed(15, name + ": its partner")
        c.close()
        d.close()
    a.close()
    b.close()
    return seen


def bursts(port):
    """Messages that come at once, pings among them from both seats: every
    message arrives whole and in order, and each seat's pongs in theirs."""
    a, b = make_pair(port)
    for r in range(3):  # inside the message burst the relay allows a seat
        want = [struct.pack(">HH", r, i) + os.urandom(rng.randint(0, 60)) for i in range(100)]
        a.send(b"".join(frame(2, p) + (frame(9, b"a%d" % i) if i % 10 == 0 else b"") for i, p in enumerate(want)))
        b.send(b"".join(frame(9, b"b%d" % i) for i in range(10)))
        got, pongs, a_pongs = [], [], []

        def take():
            for op, p in b.messages(0.05):
                (got if op == 2 else pongs if op == 10 else []).append(p)
            a_pongs.extend(p for op, p in a.messages(0) if op == 10)
            return len(got) >= len(want) and len(pongs) >= 10 and len(a_pongs) >= 10

        deadline_wait(take, 10, "a burst through the relay")
        if got != want:
            fail("a burst came changed or out of order")
        if pongs != [b"b%d" % i for i in range(10)] or a_pongs != [b"a%d" % i for i in range(0, 100, 10)]:
            fail("the pongs came wrong: %r %r" % (pongs, a_pongs))
    a.close()
    b.close()


def main():
    faulthandler.dump_traceback_later(120, exit=True)  # a hang says where it is
    proc, port, log, log_path = start_relay()
    witness_a, witness_b = make_pair(port)
    stop = threading.Event()
    witness = {"sent": 0, "got": 0, "bad": None}

    def play():  # the witness room: a match's rate, every message checked
        n = 0
        next_send = time.monotonic()
        while not stop.is_set():
            wait = next_send - time.monotonic()
            if wait > 0:
                for op, p in witness_b.messages(wait):
                    if op == 2:
                        if p != struct.pack(">I", witness["got"]) + b"match":
                            witness["bad"] = p
                        witness["got"] += 1
                continue
            next_send += 1 / 60
            payload = struct.pack(">I", n) + b"match"
            witness_a.send(frame(2, payload))
            n += 1
            witness["sent"] = n
            for op, p in witness_b.messages(0):
                if op == 2:
                    if p != struct.pack(">I", witness["got"]) + b"match":
                        witness["bad"] = p
                    witness["got"] += 1
            if witness_b.close_code is not None or witness_b.closed:
                witness["bad"] = "closed: %s %s" % (witness_b.close_code, witness_b.close_reason)
                return
            witness_a.messages(0)

    player = threading.Thread(target=play)
    player.start()
    # Half-open and slow connections, for the whole run: each must be cut by the
    # relay's handshake timeout, never held.
    idle = [Client(port) for _ in range(5)]
    # Random frames, whole and truncated, after the upgrade: a frame left
    # unfinished holds its seat until the idle timeout (30 s) at most.
    garbled = []
    for i in range(20):
        c = Client(port, "/relay/7K/new", answer_pings=False)
        data = os.urandom(rng.randint(1, 3000))
        if i % 2:
            data = frame(2, os.urandom(300))[: rng.randint(1, 200)]
        c.send(data)
        if i % 3 == 0:
            c.close()  # and gone in the middle of it
        else:
            garbled.append(c)
    bursts(port)
    slow = Client(port)
    request = b"GET /relay/7K/new HTTP/1.1\r\nHost: relay\r\n"
    sizes = []
    try:
        for r in range(ROUNDS):
            seen = attacks(port)
            if r == 0:
                print("closes:", ", ".join("%s %s" % kv for kv in seen.items()), flush=True)
            for name, code in seen.items():
                if code is None:
                    fail(name + ": closed without a close frame")
            if seen["oversize frame"] not in (1009, 4007) or seen["flood"] != 4008 or seen["text"] != 4012:
                fail("unexpected close codes: %s" % seen)
            sizes.append(rss_kb(proc.pid))
            if slow.send(request[r:r + 1]) is False:
                pass
        for c in idle + [slow]:
            c.wait_closed(15, "a half-open or slow connection to be cut")
        for c in garbled:
            c.wait_closed(45, "a seat that sent garbled frames to be closed")
        print("resident KB after each round:", sizes)
        if len(sizes) > 1 and sizes[-1] - sizes[1] > 32 * 1024:
            fail("memory grows round after round: %s KB" % sizes)
    finally:
        stop.set()
        player.join()
    if witness["bad"] is not None:
        fail("the witness room was harmed: %r" % (witness["bad"],))
    deadline_wait(lambda: witness_b.messages(0.05) is not None and witness["got"] >= witness["sent"] - 5 or
                  witness["got"] >= witness["sent"], 10, "the witness room's last messages")
    print("witness room: %d messages sent, %d arrived in order" % (witness["sent"], witness["got"]))
    proc.send_signal(signal.SIGTERM)
    try:
        status = proc.wait(20)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the relay did not stop on SIGTERM")
    text = log()
    os.unlink(log_path)
    if "AddressSanitizer" in text or "runtime error" in text or "LeakSanitizer" in text:
        fail("the sanitizers reported:\n" + text[-4000:])
    if status != 0:
        fail("the relay exited with %d" % status)
    print("PASS")


main()
