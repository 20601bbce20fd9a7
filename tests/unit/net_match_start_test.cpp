// Which clicks on the joiner's two-player plate start a match on the host. The
// test plays the joiner by hand, packet by packet; datagrams may arrive in any
// order, so a packet overtaken by a later one must not count as a new click.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "net/packet.h"
#include "net/session.h"
#include "tests/support/hand_transport.h"

using namespace platform::net;

namespace {

// The joiner's word: its match and phase, its clicks so far, the last match it knew of.
Message JoinerSays(uint16_t match, Phase phase, uint8_t requests, uint16_t requestSeen) {
  Message m{.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = {}};
  m.state.match = match;
  m.state.phase = phase;
  m.state.requests = requests;
  m.state.requestSeen = requestSeen;
  if (phase == Phase::kEnded) m.state.endFrame = 0;  // it left before its first frame
  return m;
}

class MatchStartTest : public ::testing::Test {
 protected:
  MatchStartTest()
      : link(std::make_shared<HandTransport>()),
        host(Role::kHost, "K7QX2M", link, [] { return 5u; }) {
    Deliver({.kind = Message::Kind::kHello, .hello = {"K7QX2M"}, .refuse = {}, .state = {}});
  }
  void Deliver(const Message& m) {
    link->inbox.push_back(Encode(m));
    host.Service(now += 16666667);
  }
  std::shared_ptr<HandTransport> link;
  Session host;
  int64_t now = 0;
};

TEST_F(MatchStartTest, AClickOfTheJoinerStartsOneMatchEvenWhenAnOlderPacketArrivesLate) {
  ASSERT_TRUE(host.Connected());
  Deliver(JoinerSays(0, Phase::kMenu, 1, 0));  // a click at the menu
  ASSERT_TRUE(host.TakeMatchStart());
  host.Leave();  // Escape on the host
  // A packet from before the click, overtaken on the way, then the joiner's word
  // that it has seen the match end: no click is new.
  Deliver(JoinerSays(0, Phase::kMenu, 0, 0));
  Deliver(JoinerSays(1, Phase::kEnded, 1, 1));
  EXPECT_FALSE(host.TakeMatchStart());
  // A real second click starts the next match.
  Deliver(JoinerSays(1, Phase::kEnded, 2, 1));
  EXPECT_TRUE(host.TakeMatchStart());
  EXPECT_EQ(host.packetsRefused, 0u);
}

}  // namespace
