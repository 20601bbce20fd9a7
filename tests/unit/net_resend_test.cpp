// How often the player on turn sends each input record: in a few packets in a
// row, then only when no acknowledgement came in time or the other side tells
// of a gap. The test plays the joiner by hand, packet by packet.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "net/packet.h"
#include "net/session.h"
#include "tests/support/hand_transport.h"
#include "tests/support/session_clock.h"

using namespace platform::net;

namespace {

Message Joiner(std::optional<uint32_t> ack, bool gap) {
  Message m{.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = {}};
  m.state.match = 1;
  m.state.phase = Phase::kMatch;
  m.state.ack = ack;
  m.state.gap = gap;
  return m;
}

class ResendTest : public ::testing::Test {
 protected:
  ResendTest()
      : link(std::make_shared<HandTransport>()),
        host(Role::kHost, "K7QX2M", link, [] { return 5u; }) {
    link->inbox.push_back(
        Encode({.kind = Message::Kind::kHello, .hello = {"K7QX2M"}, .refuse = {}, .state = {}}));
    host.Service(0);
    host.RequestMatch();
    EXPECT_TRUE(host.TakeMatchStart());
    link->sent.clear();
  }
  // The host on turn runs frame after frame, its clock at `now`; every packet it
  // sends is read, and the packets carrying each of its records counted.
  void RunFrame() {
    InputRecord local{.x = 10.0f + static_cast<float>(host.Frame()),
                      .y = 20.0f,
                      .mouseHits = 0,
                      .spaceHits = 0,
                      .mouseDown = false,
                      .viewAtRest = true,
                      .keysDown = 0};
    InputRecord use;
    host.Service(now);
    ASSERT_EQ(host.BeginFrame(true, local, use), Session::Step::kRun);
    host.Service(now);
    host.EndFrame(true, std::nullopt);
    for (const std::vector<uint8_t>& bytes : link->sent) {
      const std::optional<Message> m = Decode(bytes);
      ASSERT_TRUE(m);
      const State& s = m->state;
      for (uint32_t i = 0; i < s.records.size(); ++i) carried[s.firstSeq + i].push_back(now);
    }
    link->sent.clear();
    now += kFrameNs;
  }
  std::shared_ptr<HandTransport> link;
  Session host;
  int64_t now = kFrameNs;
  std::map<uint32_t, std::vector<int64_t>> carried;  // record -> the times it went
};

TEST_F(ResendTest, ANewRecordGoesInAFewPacketsThenWaitsForTheResendTimer) {
  for (int f = 0; f < 12; ++f) RunFrame();  // 200 ms, no word back
  for (uint32_t seq = 0; seq < 4; ++seq)
    EXPECT_EQ(carried[seq].size(), size_t{kRecordCopies}) << seq;
  for (int f = 0; f < 30; ++f) RunFrame();  // half a second more
  EXPECT_GT(carried[0].size(), size_t{kRecordCopies}) << "sent again when never acknowledged";
}

// The other screen shows the move a round trip's half later, not that plus the
// wait for company in a packet.
TEST_F(ResendTest, ANewRecordGoesInThePassItIsMade) {
  for (int f = 0; f < 12; ++f) RunFrame();
  for (uint32_t seq = 0; seq < 12; ++seq) {
    ASSERT_FALSE(carried[seq].empty()) << seq;
    EXPECT_EQ(carried[seq].front(), kFrameNs * (seq + 1)) << "record " << seq;
  }
}

TEST_F(ResendTest, AcknowledgedRecordsGoNoMore) {
  for (int f = 0; f < 4; ++f) RunFrame();
  link->inbox.push_back(Encode(Joiner(4, false)));
  for (int f = 0; f < 40; ++f) RunFrame();
  for (uint32_t seq = 0; seq < 4; ++seq)
    EXPECT_LE(carried[seq].size(), size_t{kRecordCopies}) << seq;
}

TEST_F(ResendTest, AGapToldOfIsFilledAtOnce) {
  // Every copy of the first record gone, the last a few frames ago.
  while (carried[0].size() < size_t{kRecordCopies}) RunFrame();
  for (int f = 0; f < 4; ++f) RunFrame();
  const size_t first = carried[0].size(), second = carried[1].size();
  link->inbox.push_back(Encode(Joiner(0, true)));
  for (int f = 0; f < 3; ++f) RunFrame();  // within 50 ms, short of the resend timer
  EXPECT_GT(carried[0].size(), first);
  EXPECT_GT(carried[1].size(), second) << "what came after the gap was dropped: it goes again too";
}

}  // namespace
