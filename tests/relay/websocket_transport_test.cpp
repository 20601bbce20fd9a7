// The game's WebSocket transport against a real relay on loopback: rooms made
// and joined, datagrams both ways, every refusal in words, the session's
// handshake over it, the relay's own operations (metrics, log, stopping), and
// the same on a relay of several threads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "net/session.h"
#include "net/websocket/websocket_transport.h"
#include "tests/relay/relay_process.h"

namespace {

using platform::net::RelayClose;
using platform::net::WebSocketTransport;
using State = WebSocketTransport::State;

// Serves every transport until `done`, for up to 10 s.
bool Until(const std::vector<WebSocketTransport*>& ts, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is asked before the first Wait, so one that already holds returns at once. Many
  // callers also do work in it, such as draining received datagrams, and it therefore runs once
  // per round.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Only the transports in the list are served here. A test must name each one whose progress it
    // waits for, and must not name one already destroyed.
    for (auto* t : ts) t->Wait(5);
  }
  return true;
}

// A plain blocking request that returns headers and body as one string, or an empty string if the
// connection fails. It reads until the other side closes, so it fits only a server that ends the
// connection after its answer.
std::string HttpGet(int port, const std::string& path) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return {};
  const std::string req = "GET " + path + " HTTP/1.1\r\nHost: relay\r\n\r\n";
  (void)!write(fd, req.data(), req.size());
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

class TransportTest : public ::testing::Test {
 public:
  // The relay process is started here and has logged its port before a test body runs. Derived
  // fixtures pass further command-line arguments through `relayArgs`.
  explicit TransportTest(std::vector<std::string> relayArgs = {}) : relay(std::move(relayArgs)) {}
  std::shared_ptr<WebSocketTransport> Create() {
    std::string error;
    auto url = platform::net::ParseRelayUrl(relay.Url(), error);
    auto t = WebSocketTransport::CreateRoom(*url, {}, error);
    EXPECT_TRUE(t) << error;
    // A closed transport ends the wait as well, so a failure shows at once instead of after the
    // full ten seconds.
    EXPECT_TRUE(Until({t.get()}, [&] { return !t->RoomCode().empty() || t->Closed(); }))
        << "no room code";
    return t;
  }
  // Returns without waiting, unlike Create, because some callers expect pairing and others a
  // refusal. The caller must serve the transport with Until before looking at its state.
  std::shared_ptr<WebSocketTransport> Join(const std::string& code) {
    std::string error;
    auto url = platform::net::ParseRelayUrl(relay.Url(), error);
    auto t = WebSocketTransport::JoinRoom(*url, code, {}, error);
    EXPECT_TRUE(t) << error;
    return t;
  }
  // One process for each test, so the first room is always room 1 and the metrics count from zero.
  // Its destructor kills the process if it is still running.
  RelayProcess relay;
};

TEST_F(TransportTest, TwoSeatsPairAndPassDatagramsUnchangedAndInOrder) {
  auto a = Create();
  // Open means the room has its code but no partner yet; the partner's arrival turns it to paired.
  ASSERT_EQ(a->state(), State::kOpen);
  const std::string code = a->RoomCode();
  // Joins with the dashed form that a player is shown, so JoinRoom has to read it back to the
  // plain code.
  auto b = Join(platform::net::FormatRoomCode(code));
  ASSERT_TRUE(Until({a.get(), b.get()},
                    [&] { return a->state() == State::kPaired && b->state() == State::kPaired; }));
  std::vector<std::vector<uint8_t>> sent;
  for (int i = 0; i < 200; ++i) {
    // The lengths grow by five, from 1 byte for the first datagram to 996 for the last, so no two
    // are equal and a joined or cut message cannot pass for another.
    std::vector<uint8_t> d(1 + i * 5 % 1200);
    // The first byte is the datagram's own number, which stays below 200 and so does not wrap;
    // later bytes may wrap past 255.
    for (size_t k = 0; k < d.size(); ++k) d[k] = static_cast<uint8_t>(i + k);
    sent.push_back(d);
    (i % 2 ? b : a)->Send(d);
  }
  std::vector<std::vector<uint8_t>> atA, atB;
  // Received datagrams are drained inside the condition, because Until serves the transports
  // between one call of it and the next.
  ASSERT_TRUE(Until({a.get(), b.get()}, [&] {
    for (std::vector<uint8_t> d; a->Receive(d);) atA.push_back(d);
    for (std::vector<uint8_t> d; b->Receive(d);) atB.push_back(d);
    return atA.size() == 100 && atB.size() == 100;
  }));
  for (int i = 0; i < 100; ++i) {
    // The even datagrams went from `a` to `b` and the odd ones back: the third to reach `b`, at
    // index 2, is number 4 of those sent, and the third to reach `a` is number 5.
    EXPECT_EQ(atB[i], sent[2 * i]) << i;
    EXPECT_EQ(atA[i], sent[2 * i + 1]) << i;
  }
  // Asked while both transports are alive, so their room still counts as playing.
  const std::string metrics = HttpGet(relay.port, "/metrics");
  EXPECT_NE(metrics.find("antipodes_relay_rooms{state=\"playing\"} 1\n"), std::string::npos)
      << metrics;
  // The line end in the searched text pins the number: without it, 2000 would match as well as
  // 200.
  EXPECT_NE(metrics.find("antipodes_relay_messages_forwarded_total 200\n"), std::string::npos)
      << metrics;
}

TEST_F(TransportTest, TheRefusedAndTheLeftAreToldInWords) {
  auto a = Create();
  const std::string code = a->RoomCode();
  auto b = Join(code);
  // The room must be full before the cases run, or the third seat would be taken in as the second.
  ASSERT_TRUE(Until({a.get(), b.get()}, [&] { return b->state() == State::kPaired; }));
  std::string wrong = code;
  wrong[9] = wrong[9] == 'Z' ? 'Y' : 'Z';
  struct Case {
    const char* name;
    std::string code;
    RelayClose why;
    const char* words;
  } cases[] = {
      {"third seat", code, RelayClose::kRoomFull, "room full"},
      {"unknown code", wrong, RelayClose::kNoSuchRoom, "no such room"},
  };
  for (const Case& c : cases) {
    auto t = Join(c.code);
    // Join gives a transport even for a code the relay will refuse. The refusal comes from the
    // relay later, as a close with its reason.
    ASSERT_TRUE(Until({t.get()}, [&] { return t->Closed(); })) << c.name;
    EXPECT_EQ(t->RelayReason(), c.why) << c.name;
    EXPECT_EQ(t->CloseReason(), c.words) << c.name;
  }
  // Drops the only owner of this transport, which ends its connection. From here on only `a` may
  // be served.
  b.reset();
  ASSERT_TRUE(Until({a.get()}, [&] { return a->Closed(); }));
  EXPECT_EQ(a->CloseReason(), "the other player has left");
  // The log is written by another process, so the line may come a little after the close has
  // reached `a`; WaitFor polls for it.
  const std::string log = relay.WaitFor("ended");
  EXPECT_NE(log.find("room 1 ended"), std::string::npos) << relay.Log();
  EXPECT_EQ(relay.Log().find(code.substr(2)), std::string::npos) << "no room code in the log";
}

// Shows the two ways to fail. An unreachable relay still gives a transport, which closes later
// with its reason, while a malformed code is refused at once with a null pointer and the words in
// `error`.
TEST_F(TransportTest, NoRelayThereIsAClosedLinkWithItsReason) {
  std::string error;
  auto url = platform::net::ParseRelayUrl("ws://127.0.0.1:1/relay", error);
  auto t = WebSocketTransport::CreateRoom(*url, {}, error);
  ASSERT_TRUE(Until({t.get()}, [&] { return t->Closed(); }));
  EXPECT_NE(t->CloseReason().find("cannot reach the relay"), std::string::npos) << t->CloseReason();
  EXPECT_FALSE(WebSocketTransport::JoinRoom(*url, "not a code", {}, error));
  EXPECT_NE(error.find("is not a room code"), std::string::npos);
}

// Once the room is paired, each Session talks through its transport as it would over any other
// link. The code the two sessions share is separate from the relay's room code, which Join has
// already used.
TEST_F(TransportTest, TheSessionsShakeHandsThroughTheRelay) {
  auto a = Create();
  auto b = Join(a->RoomCode());
  ASSERT_TRUE(Until({a.get(), b.get()},
                    [&] { return a->state() == State::kPaired && b->state() == State::kPaired; }));
  platform::net::Session host(platform::net::Role::kHost, "K7QX2M", a);
  platform::net::Session joiner(platform::net::Role::kJoiner, "K7QX2M", b);
  const auto start = std::chrono::steady_clock::now();
  // Until serves only the transports; the sessions move on because the condition calls Service on
  // both in every round, with the same time in nanoseconds since the start.
  ASSERT_TRUE(Until({a.get(), b.get()}, [&] {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    host.Service(now);
    joiner.Service(now);
    return host.Connected() && joiner.Connected();
  }));
}

TEST_F(TransportTest, StoppingTheRelayClosesEverySeatWithItsReasonAndExitsCleanly) {
  auto a = Create();
  auto b = Join(a->RoomCode());
  ASSERT_TRUE(Until({a.get(), b.get()}, [&] { return b->state() == State::kPaired; }));
  relay.Signal(SIGTERM);
  // Both seats have to be served after the signal, since each learns of the close from its own
  // connection.
  ASSERT_TRUE(Until({a.get(), b.get()}, [&] { return a->Closed() && b->Closed(); }));
  EXPECT_EQ(a->CloseReason(), "server restarting");
  EXPECT_EQ(b->CloseReason(), "server restarting");
  // Exit gives 0 only for a process that ended by itself with status 0. One killed by SIGTERM,
  // signal 15, would give 143.
  EXPECT_EQ(relay.Exit(), 0);
}

// A relay on two threads: each room's seats are handed to the thread its
// routing characters choose, and what one thread decides for a seat on another
// is carried out there.
class ThreadedTransportTest : public TransportTest {
 public:
  ThreadedTransportTest() : TransportTest({"--threads", "2"}) {}
};

TEST_F(ThreadedTransportTest, RoomsOnEveryThreadPassTheirDatagramsAndAllCloseOnStop) {
  // Four rooms, as many as one address may open: their random routing
  // characters put rooms on both threads but with a chance of 1 in 8.
  std::vector<std::shared_ptr<WebSocketTransport>> creators, joiners;
  // Plain pointers for Until, creator and joiner in turn: room r has its creator at 2r and its
  // joiner at 2r + 1. The two vectors above own the transports.
  std::vector<WebSocketTransport*> all;
  for (int r = 0; r < 4; ++r) {
    creators.push_back(Create());
    joiners.push_back(Join(creators.back()->RoomCode()));
    all.push_back(creators.back().get());
    all.push_back(joiners.back().get());
  }
  ASSERT_TRUE(Until(all, [&] {
    for (auto* t : all)
      if (t->state() != State::kPaired) return false;
    return true;
  }));
  // Each seat sends its room's number and a count; each other seat must get
  // exactly its partner's, in order.
  for (int i = 0; i < 50; ++i)
    for (size_t r = 0; r < creators.size(); ++r) {
      const std::vector<uint8_t> c = {static_cast<uint8_t>(r), static_cast<uint8_t>(i), 'c'};
      const std::vector<uint8_t> j = {static_cast<uint8_t>(r), static_cast<uint8_t>(i), 'j'};
      creators[r]->Send(c);
      joiners[r]->Send(j);
    }
  std::vector<std::vector<std::vector<uint8_t>>> got(all.size());
  ASSERT_TRUE(Until(all, [&] {
    bool done = true;
    for (size_t k = 0; k < all.size(); ++k) {
      for (std::vector<uint8_t> d; all[k]->Receive(d);) got[k].push_back(d);
      // The size is tested after the seat has been drained, and the loop goes on past seats that
      // are not ready, so each round empties them all.
      done = done && got[k].size() >= 50;
    }
    return done;
  }));
  for (size_t k = 0; k < all.size(); ++k) {
    // The wait was for at least 50, so this catches a datagram too many, and also guards the
    // indexing below.
    ASSERT_EQ(got[k].size(), 50u) << "seat " << k;
    for (int i = 0; i < 50; ++i) {
      // Seat 5, for example, is the joiner of room 2, so its messages must be {2, i, 'c'}, written
      // by that room's creator.
      const std::vector<uint8_t> want = {static_cast<uint8_t>(k / 2), static_cast<uint8_t>(i),
                                         static_cast<uint8_t>(k % 2 ? 'c' : 'j')};
      EXPECT_EQ(got[k][i], want) << "seat " << k << ", message " << i;
    }
  }
  // A seat that leaves: its partner hears why, from the thread of their room.
  joiners[0].reset();
  // The pointer at index 1 belonged to the transport just destroyed and must be gone before the
  // list is served again. The others move up, but creators[0] stays at index 0.
  all.erase(all.begin() + 1);
  ASSERT_TRUE(Until({creators[0].get()}, [&] { return creators[0]->Closed(); }));
  EXPECT_EQ(creators[0]->CloseReason(), "the other player has left");
  relay.Signal(SIGTERM);
  ASSERT_TRUE(Until(all, [&] {
    // Starts at 1 because creators[0] has closed already, with the reason that its partner left,
    // and will not hear of the restart.
    for (size_t k = 1; k < all.size(); ++k)
      if (!all[k]->Closed()) return false;
    return true;
  }));
  for (size_t k = 1; k < all.size(); ++k) EXPECT_EQ(all[k]->CloseReason(), "server restarting");
  EXPECT_EQ(relay.Exit(), 0);
}

// Binding to port 0, which the zeroed address asks for, lets the system choose a port, and
// getsockname tells which. The socket is closed again so that HAProxy can bind that port itself.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

// wss:// through HAProxy ending TLS with a certificate made for "localhost"
// by a CA of the test's own.
class TlsTransportTest : public TransportTest {
 public:
  void SetUp() override {
    // Without both tools the tests are skipped before anything is made. The directory name then
    // stays empty, which tells TearDown that there is nothing to remove.
    if (std::system("command -v haproxy >/dev/null && command -v openssl >/dev/null") != 0)
      GTEST_SKIP() << "needs haproxy and openssl";
    char dir[] = "/tmp/antipodes-tls-XXXXXX";
    dir_ = mkdtemp(dir);
    port_ = FreePort();
    const std::string cfg = dir_ + "/haproxy.cfg";
    // One chain of commands, where the first failure stops the rest and gives a non-zero status.
    // The self-signed certificate serves both as the server's own and as the authority to trust,
    // and is joined with its key because HAProxy reads the two from one file. The second
    // certificate is for a refusal test only. HAProxy goes to the background with -D and leaves
    // its process number in `pid`.
    const std::string make =
        "cd " + dir_ +
        " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out ca.pem -days 1 "
        "-subj /CN=localhost -addext subjectAltName=DNS:localhost 2>/dev/null && cat ca.pem "
        "key.pem > both.pem && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout other.key "
        "-out other.pem -days 1 -subj /CN=another 2>/dev/null && "
        "printf 'global\n  maxconn 100\ndefaults\n  mode http\n  timeout connect 5s\n  timeout "
        "client 60s\n"
        "  timeout server 60s\n  timeout tunnel 1h\nfrontend f\n  bind 127.0.0.1:" +
        std::to_string(port_) + " ssl crt " + dir_ +
        "/both.pem alpn http/1.1\n  default_backend b\nbackend b\n"
        "  server r 127.0.0.1:" +
        std::to_string(relay.port) + "\n' > haproxy.cfg && haproxy -D -p pid -f haproxy.cfg";
    ASSERT_EQ(std::system(make.c_str()), 0) << "haproxy with TLS did not start";
    ca_ = dir_ + "/ca.pem";
  }
  void TearDown() override {
    if (dir_.empty()) return;
    // The process must be stopped before the directory goes, since its number is kept in there.
    std::system(("kill $(cat " + dir_ + "/pid) 2>/dev/null; rm -rf " + dir_).c_str());
  }
  // A room made over wss://HOST:PORT (HAProxy's port unless named), with `ca`
  // as the only trusted authority (empty: the system's store): its transport
  // once it has a code or closed.
  std::shared_ptr<WebSocketTransport> CreateOver(const std::string& host, const std::string& ca,
                                                 int port = 0) {
    std::string error;
    auto url = platform::net::ParseRelayUrl(
        "wss://" + host + ":" + std::to_string(port ? port : port_) + "/relay", error);
    auto t = WebSocketTransport::CreateRoom(*url, {ca}, error);
    EXPECT_TRUE(t) << error;
    // A refused certificate also ends this wait, as a closed transport, so callers have to check
    // Closed themselves.
    EXPECT_TRUE(Until({t.get()}, [&] { return !t->RoomCode().empty() || t->Closed(); }));
    return t;
  }
  std::string dir_, ca_;
  int port_ = 0;
};

TEST_F(TlsTransportTest, TheRelaysCertificateIsCheckedAgainstTheAuthorityGiven) {
  auto a = CreateOver("localhost", ca_);
  ASSERT_FALSE(a->Closed()) << a->CloseReason();
  std::string error;
  auto url =
      platform::net::ParseRelayUrl("wss://localhost:" + std::to_string(port_) + "/relay", error);
  // The joiner checks the certificate for itself and so needs the same authority as the creator.
  auto b = WebSocketTransport::JoinRoom(*url, a->RoomCode(), {ca_}, error);
  ASSERT_TRUE(Until({a.get(), b.get()}, [&] { return b->state() == State::kPaired; }))
      << b->CloseReason();
  const std::vector<uint8_t> hello{1, 2, 3};
  b->Send(hello);
  std::vector<uint8_t> got;
  ASSERT_TRUE(Until({a.get(), b.get()}, [&] { return a->Receive(got); }));
  EXPECT_EQ(got, hello);

  // Each refusal in the player's words, never OpenSSL's.
  struct Case {
    const char* name;
    std::string host, ca;
    int port;
    std::string words;
  } refused[] = {
      {"a certificate the system does not trust", "localhost", "", 0,
       "the relay's certificate is not from an authority this computer trusts (--relay-ca FILE "
       "names the relay's own)"},
      {"a certificate from another authority than the one given", "localhost", dir_ + "/other.pem",
       0, "the relay's certificate is not from the authority in " + dir_ + "/other.pem"},
      {"a certificate for another name", "127.0.0.1", ca_, 0,
       "the relay's certificate names another server than 127.0.0.1"},
      {"a relay without TLS", "127.0.0.1", ca_, relay.port,
       "the relay at 127.0.0.1 did not answer in TLS (a ws:// relay?)"},
  };
  // Each case changes one thing: no authority given, the wrong one, a name that the certificate
  // lacks, or the relay's own port, which goes past HAProxy and speaks no TLS. The words are
  // compared whole, as they name the host or file to blame.
  for (const Case& c : refused) {
    auto t = CreateOver(c.host, c.ca, c.port);
    ASSERT_TRUE(t->Closed()) << c.name;
    EXPECT_EQ(t->CloseReason(), c.words) << c.name;
  }
  // A CA file that cannot be read is refused before there is a transport, unlike the certificates
  // above, which close one that exists.
  EXPECT_FALSE(WebSocketTransport::CreateRoom(*url, {dir_ + "/missing.pem"}, error));
  EXPECT_NE(error.find("cannot read the CA file"), std::string::npos) << error;
}

// The accepted rows show what is filled in or taken off: port 80 for ws and 443 for wss, /relay
// where no path is given, no slash at the end of the prefix, and no brackets around an IPv6 host.
TEST(RelayUrlTest, AddressesAreReadOrRefusedWithAReason) {
  struct Case {
    const char* url;
    bool ok;
    bool tls;
    const char* host;
    const char* port;
    const char* prefix;
  } cases[] = {
      {"ws://127.0.0.1:35141", true, false, "127.0.0.1", "35141", "/relay"},
      {"wss://play.example.org", true, true, "play.example.org", "443", "/relay"},
      {"ws://example.org/games/relay/", true, false, "example.org", "80", "/games/relay"},
      {"wss://[::1]:8443/r", true, true, "::1", "8443", "/r"},
      {"http://example.org", false, false, "", "", ""},
      {"ws://", false, false, "", "", ""},
      {"ws://host:0", false, false, "", "", ""},
      {"ws://host:70000", false, false, "", "", ""},
      {"ws://host:8x", false, false, "", "", ""},
      {"ws://host/a b", false, false, "", "", ""},
      {"ws://[::1", false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto r = platform::net::ParseRelayUrl(c.url, error);
    // Must stop the test on a mismatch, because the result is read through the optional below.
    ASSERT_EQ(r.has_value(), c.ok) << c.url << ": " << error;
    if (!r) {
      EXPECT_FALSE(error.empty()) << c.url;
      continue;
    }
    EXPECT_EQ(r->tls, c.tls) << c.url;
    EXPECT_EQ(r->host, c.host) << c.url;
    EXPECT_EQ(r->port, c.port) << c.url;
    EXPECT_EQ(r->prefix, c.prefix) << c.url;
  }
}

}  // namespace
