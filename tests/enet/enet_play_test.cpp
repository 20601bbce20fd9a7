// The ENet transport on 127.0.0.1, with real sessions: ENet's throttle never
// drops the session's datagrams, a host that has its player tells another copy
// at once, a refused copy hears why, and a host whose partner has gone takes
// the next. Each wait has a deadline well past what it needs; none of it
// measures time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/enet/enet_transport.h"
#include "net/session.h"

using namespace platform::net;

namespace {

constexpr const char* kCode = "K7QX2M";

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One copy: its transport and its session.
struct Copy {
  std::shared_ptr<EnetTransport> t;
  std::shared_ptr<Session> s;
  bool frozen = false;  // stopped: nothing serviced
};

Copy Host() {
  std::string error;
  Copy c;
  c.t = EnetTransport::Listen(0, error);
  EXPECT_TRUE(c.t) << error;
  c.s = std::make_shared<Session>(Role::kHost, kCode, c.t);
  return c;
}

Copy Joiner(int port) {
  std::string error;
  Copy c;
  c.t = EnetTransport::Connect("127.0.0.1", port, error);
  EXPECT_TRUE(c.t) << error;
  c.s = std::make_shared<Session>(Role::kJoiner, kCode, c.t);
  return c;
}

// Services every copy until `done` holds or `seconds` have passed.
bool RunUntil(std::vector<Copy*> copies, const std::function<bool()>& done, double seconds) {
  const int64_t end = NowNs() + static_cast<int64_t>(seconds * 1e9);
  while (NowNs() < end) {
    if (done()) return true;
    for (Copy* c : copies) {
      if (c->frozen) continue;
      c->s->Service(NowNs());
      c->t->Wait(1);
    }
  }
  return done();
}

std::string All(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(EnetPlayTest, RoundTripsThatComeLateNeverMakeEnetDropOurDatagrams) {
  Copy host = Host(), joiner = Joiner(host.t->Port());
  ASSERT_TRUE(RunUntil(
      {&host, &joiner}, [&] { return host.s->Connected() && joiner.s->Connected(); }, 10));
  // What ENet does on each acknowledgement that comes later than the usual
  // round trip by more than twice its spread, as on a link that jitters:
  ENetPeer* peer = host.t->Peer();
  ASSERT_TRUE(peer);
  peer->lastRoundTripTime = 200;
  peer->lastRoundTripTimeVariance = 10;
  for (int i = 0; i < 20; ++i) enet_peer_throttle(peer, 400);
  // Now a hundred datagrams, on a link that loses none.
  std::vector<uint8_t> got;
  while (joiner.t->Receive(got)) {
  }
  for (int i = 0; i < 100; ++i) {
    const std::vector<uint8_t> bytes = {static_cast<uint8_t>(i)};
    host.t->Send(bytes);
    host.t->Service();
  }
  int arrived = 0;
  RunUntil(
      {},
      [&] {
        joiner.t->Wait(5);
        while (joiner.t->Receive(got)) ++arrived;
        return arrived == 100;
      },
      5);
  EXPECT_EQ(arrived, 100);
}

TEST(EnetPlayTest, ACopyJoiningAGameThatHasItsPlayerIsToldAtOnce) {
  Copy host = Host(), first = Joiner(host.t->Port());
  ASSERT_TRUE(RunUntil(
      {&host, &first}, [&] { return host.s->Connected() && first.s->Connected(); }, 10));
  Copy third = Joiner(host.t->Port());
  ASSERT_TRUE(RunUntil(
      {&host, &first, &third}, [&] { return third.s->link() != Link::kHandshake; }, 5));
  EXPECT_EQ(third.s->link(), Link::kRefused);
  EXPECT_NE(All(third.s->TakeNotices()).find("that game already has a player"), std::string::npos);
  EXPECT_TRUE(host.s->Connected() && first.s->Connected()) << "the game goes on";
}

// A joiner busy with a long frame reads the host's refusal and the host's
// letting go in one service: it must still learn the reason.
TEST(EnetPlayTest, ASlowJoinerWithAWrongCodeHearsWhy) {
  Copy host = Host();
  std::string error;
  Copy joiner;
  joiner.t = EnetTransport::Connect("127.0.0.1", host.t->Port(), error);
  ASSERT_TRUE(joiner.t) << error;
  joiner.s = std::make_shared<Session>(Role::kJoiner, "ZZZZZZ", joiner.t);
  // The joiner stops being serviced as soon as the host has refused it...
  const int64_t end = NowNs() + 10000000000;
  while (NowNs() < end) {
    host.s->Service(NowNs());
    if (host.s->link() == Link::kRefused) break;
    host.t->Wait(1);
    joiner.s->Service(NowNs());
    joiner.t->Wait(1);
  }
  ASSERT_EQ(host.s->link(), Link::kRefused);
  // ...and the host's next frames let it go.
  for (int i = 0; i < 20; ++i) {
    host.s->Service(NowNs());
    host.t->Wait(10);
  }
  ASSERT_TRUE(RunUntil(
      {&host, &joiner}, [&] { return joiner.s->link() != Link::kHandshake; }, 10));
  EXPECT_EQ(joiner.s->link(), Link::kRefused);
  EXPECT_NE(All(joiner.s->TakeNotices()).find("refused the join code"), std::string::npos);
}

struct GoneCase {
  const char* name;
  bool quits;  // the partner's program ends, else it stops answering
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class EnetHostAgainTest : public ::testing::TestWithParam<GoneCase> {};

TEST_P(EnetHostAgainTest, ACopyJoiningAfterThePartnerHasGoneGetsIn) {
  Copy host = Host();
  auto first = std::make_unique<Copy>(Joiner(host.t->Port()));
  ASSERT_TRUE(RunUntil(
      {&host, first.get()}, [&] { return host.s->Connected() && first->s->Connected(); }, 10));
  if (GetParam().quits)
    first.reset();
  else
    first->frozen = true;
  std::vector<Copy*> copies = {&host};
  if (first) copies.push_back(first.get());
  ASSERT_TRUE(RunUntil(
      copies, [&] { return !host.s->Connected(); }, 10));
  Copy next = Joiner(host.t->Port());
  copies.push_back(&next);
  ASSERT_TRUE(RunUntil(
      copies, [&] { return next.s->link() != Link::kHandshake && host.s->Connected(); }, 10));
  EXPECT_EQ(next.s->link(), Link::kConnected);
  EXPECT_NE(All(host.s->TakeNews()).find("Waiting for another player"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, EnetHostAgainTest,
                         ::testing::Values(GoneCase{"PartnerQuit", true},
                                           GoneCase{"LinkLost", false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
