// A partner going and a new one coming: a side that gives up on the other says
// so (and says it again to anything that still comes), and a host whose partner
// has gone waits for another with the same code. The test plays the other copy
// by hand, packet by packet.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/packet.h"
#include "net/session.h"
#include "tests/support/hand_transport.h"
#include "tests/support/session_clock.h"

using namespace platform::net;

namespace {

Message Hello() {
  return {.kind = Message::Kind::kHello, .hello = {kCode}, .refuse = {}, .state = {}};
}
Message AtTheMenu() {
  return {.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = {}};
}

std::string All(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

class PartnerTest : public ::testing::Test {
 protected:
  PartnerTest() : link(std::make_shared<HandTransport>()), host(Role::kHost, kCode, link) {}
  void Deliver(const Message& m) { link->inbox.push_back(Encode(m)); }
  // The host's clock runs on for `frames`, the other side saying nothing.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) host.Service(now += kFrameNs);
  }
  size_t Sent(Message::Kind kind) const {
    size_t n = 0;
    for (const std::vector<uint8_t>& bytes : link->sent) {
      const std::optional<Message> m = Decode(bytes);
      if (m && m->kind == kind) ++n;
    }
    return n;
  }
  void Join() {
    Deliver(Hello());
    Run(1);
    ASSERT_TRUE(host.Connected());
  }
  std::shared_ptr<HandTransport> link;
  Session host;
  int64_t now = 0;
};

TEST_F(PartnerTest, GivingUpOnSilenceSaysByeAndAgainToWhateverStillComes) {
  Join();
  Run(4 * 60 + 5);  // past the 4 s of silence
  EXPECT_EQ(host.link(), Link::kGone);
  EXPECT_GE(Sent(Message::Kind::kBye), 2u) << "sent a few times: one may be lost";
  const size_t before = Sent(Message::Kind::kBye);
  Deliver(AtTheMenu());  // the other copy was only stopped, and is back
  Run(1);
  EXPECT_EQ(Sent(Message::Kind::kBye), before + 1);
  Run(60);  // nothing more comes: nothing more goes
  EXPECT_EQ(Sent(Message::Kind::kBye), before + 1);
}

TEST_F(PartnerTest, AByeEndsTheLinkAtOnce) {
  Join();
  Run(10);
  Deliver({.kind = Message::Kind::kBye, .hello = {}, .refuse = {}, .state = {}});
  Run(1);
  EXPECT_EQ(host.link(), Link::kGone);
  EXPECT_NE(All(host.TakeNotices()).find("the other player has left"), std::string::npos);
}

// However the partner went, a listening host is ready for the next at once.
struct GoneCase {
  const char* name;
  enum { kSilence, kClosed, kBye } how;
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class HostAgainTest : public PartnerTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(HostAgainTest, AHostWhosePartnerHasGoneTakesTheNext) {
  link->listens = true;
  Join();
  Run(10);
  switch (GetParam().how) {
    case GoneCase::kSilence:
      Run(4 * 60 + 5);
      break;
    case GoneCase::kClosed:
      link->closed = true;
      break;
    case GoneCase::kBye:
      Deliver({.kind = Message::Kind::kBye, .hello = {}, .refuse = {}, .state = {}});
      break;
  }
  Run(2);
  EXPECT_EQ(link->partnersLetGo, 1);
  EXPECT_EQ(host.link(), Link::kHandshake);
  EXPECT_NE(All(host.TakeNews()).find("Waiting for another player; join code: K7QX2M"),
            std::string::npos);
  // A new copy with the same code gets in, and starts from the first match.
  Deliver(Hello());
  Run(1);
  EXPECT_TRUE(host.Connected());
  EXPECT_NE(All(host.TakeNews()).find("A player has joined."), std::string::npos);
  host.RequestMatch();
  ASSERT_TRUE(host.TakeMatchStart());
  EXPECT_TRUE(host.InMatch());
}

INSTANTIATE_TEST_SUITE_P(Ways, HostAgainTest,
                         ::testing::Values(GoneCase{"Silence", GoneCase::kSilence},
                                           GoneCase{"Closed", GoneCase::kClosed},
                                           GoneCase{"Bye", GoneCase::kBye}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(PartnerTest, ARefusedCopyIsLetGoAndTheNextGetsIn) {
  link->listens = true;
  Deliver({.kind = Message::Kind::kHello, .hello = {"K7QX2N"}, .refuse = {}, .state = {}});
  Run(2);
  EXPECT_EQ(link->partnersLetGo, 1);
  EXPECT_EQ(Sent(Message::Kind::kRefuse), 3u);
  EXPECT_TRUE(host.TakeNews().empty()) << "no partner had gone";
  Join();
}

}  // namespace
