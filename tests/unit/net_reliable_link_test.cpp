// A match over a reliable, ordered link (the relay's WebSocket): each record
// goes once, and a stall of the link shorter than the silence rule (a lost TCP
// segment waiting for its retransmission) costs time only, while a longer one
// ends the game on both sides.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

#include "battle/team.h"
#include "net/packet.h"
#include "net/session.h"
#include "platform/input/keys.h"
#include "platform/layer/layer_state.h"
#include "state/globals.h"
#include "tests/support/reliable_link.h"
#include "tests/unit/net_fixtures.h"

using namespace platform::net;

namespace {

constexpr int kStepsPerSecond = 60;

// Aims, walks and fires now and then, from either bar.
FrameInput NowAndThen(uint32_t f) {
  FrameInput in;
  const uint32_t t = f % 300;
  in.x = 60.0f + static_cast<float>(f % 280);
  in.y = 120.0f + static_cast<float>(f % 90);
  if (t < 60)
    in.held = {platform::kKeyB};
  else if (t == 150 || t == 152)
    in.x = 200.0f, in.y = t == 150 ? 381.0f : 18.0f, in.presses = 1;
  return in;
}

struct Match {
  explicit Match(uint32_t seed = 7) : seed_(seed) {}
  uint32_t seed_;
  ReliableLink link{2};  // some 33 ms each way
  GameCopy host{
      std::make_shared<Session>(Role::kHost, "0Z7QX2MVT9", link.End(0), [this] { return seed_; })};
  GameCopy joiner{std::make_shared<Session>(Role::kJoiner, "0Z7QX2MVT9", link.End(1))};
  void Step(const InputScript& s) {
    host.Pass(s);
    joiner.Pass(s);
    link.Step();
  }
  // `stallAtStart`: the link stalls for that many steps from the click on the
  // plate, so that the news of the match and the first records of its player
  // on turn arrive together, as after a lost TCP segment's retransmission.
  void Start(int stallAtStart = 0) {
    for (int i = 0; i < 600 && !(host.session->Connected() && joiner.session->Connected()); ++i)
      Step(nullptr);
    ASSERT_TRUE(host.session->Connected() && joiner.session->Connected());
    host.With([] { ClickCanvas(200.0f, 292.0f); });  // the two-player plate
    if (stallAtStart > 0) link.Stall(stallAtStart);
    for (int i = 0; i < 600 && !(host.session->InMatch() && joiner.session->InMatch()); ++i)
      Step(NowAndThen);
    ASSERT_TRUE(host.session->InMatch() && joiner.session->InMatch());
  }
  // How many times each record (by match and sequence) went, either way. Each
  // way is read in order, as its receiver reads it: a State may be a change.
  std::map<std::pair<int, uint32_t>, int> RecordsSent() const {
    std::map<std::pair<int, uint32_t>, int> sent;
    for (int side = 0; side < 2; ++side) {
      LinkMemory heard;
      for (const auto& bytes : link.SentTowards(side)) {
        const std::optional<Message> m = Decode(bytes, nullptr, &heard);
        if (!m || m->kind != Message::Kind::kState) continue;
        for (uint32_t i = 0; i < m->state.records.size(); ++i)
          ++sent[{side * 65536 + m->state.match, m->state.firstSeq + i}];
      }
    }
    return sent;
  }
};

TEST(ReliableLinkTest, EachRecordGoesOnceAndTheCopiesAgree) {
  Match m;
  m.Start();
  for (int i = 0; i < 40 * kStepsPerSecond; ++i) m.Step(NowAndThen);
  const auto sent = m.RecordsSent();
  ASSERT_GT(sent.size(), size_t{1000}) << "the match ran on both turns' records";
  for (const auto& [record, times] : sent) EXPECT_EQ(times, 1) << "record " << record.second;
  const size_t both = std::min(m.host.hashes.size(), m.joiner.hashes.size());
  ASSERT_GT(both, size_t{1000});
  // A copy that catches up runs two frames in a pass and hashes only the last.
  size_t compared = 0;
  for (size_t f = 0; f < both; ++f) {
    if (!m.host.hashes[f] || !m.joiner.hashes[f]) continue;
    ASSERT_EQ(*m.host.hashes[f], *m.joiner.hashes[f]) << "frame " << f;
    ++compared;
  }
  ASSERT_GT(compared, size_t{500});
}

TEST(ReliableLinkTest, AStallShorterThanTheSilenceRuleCostsOnlyTime) {
  struct Case {
    const char* name;
    int stallSeconds;
    bool lost;
  };
  const Case cases[] = {
      {"a retransmission after 2 s", 2, false},
      {"a 5 s stall", 5, true},
  };
  for (const Case& c : cases) {
    Match m;
    m.Start();
    for (int i = 0; i < 5 * kStepsPerSecond; ++i) m.Step(NowAndThen);
    m.link.Stall(c.stallSeconds * kStepsPerSecond);
    for (int i = 0; i < (c.stallSeconds + 5) * kStepsPerSecond; ++i) m.Step(NowAndThen);
    for (GameCopy* copy : {&m.host, &m.joiner}) {
      EXPECT_EQ(copy->session->link(), c.lost ? Link::kGone : Link::kConnected) << c.name;
      EXPECT_EQ(copy->session->InMatch(), !c.lost) << c.name;
    }
    const size_t both = std::min(m.host.hashes.size(), m.joiner.hashes.size());
    for (size_t f = 0; f < both; ++f) {
      if (m.host.hashes[f] && m.joiner.hashes[f]) {
        ASSERT_EQ(*m.host.hashes[f], *m.joiner.hashes[f]) << c.name << " frame " << f;
      }
    }
    for (const auto& [record, times] : m.RecordsSent()) ASSERT_EQ(times, 1) << c.name;
  }
}

// The match's news and its first records in one burst: the spectator must not
// lose those records for arriving before it has started the match, as each
// goes only once. Either side may be on turn first.
TEST(ReliableLinkTest, TheFirstRecordsArriveWithTheNewsOfTheMatch) {
  struct Case {
    const char* name;
    uint32_t seed;
    bool hostFirst;  // the host's team has the first turn
  };
  const Case cases[] = {
      {"the host on turn first", 7, true},
      {"the joiner on turn first", 1, false},
  };
  for (const Case& c : cases) {
    Match m(c.seed);
    m.Start(20);  // a third of a second
    const int first = m.host.With([] { return TTeam::SlotOf(TTeam::turn); });
    ASSERT_EQ(first == m.host.session->LocalSlot(), c.hostFirst) << c.name << ": the premise";
    for (int i = 0; i < 10 * kStepsPerSecond; ++i) m.Step(NowAndThen);
    for (GameCopy* copy : {&m.host, &m.joiner}) {
      EXPECT_TRUE(copy->session->InMatch()) << c.name;
      // Ten seconds on a link of some 33 ms each way: each copy ran nearly all of them.
      EXPECT_GT(copy->session->Frame(), uint32_t{9 * kStepsPerSecond}) << c.name;
    }
    const size_t both = std::min(m.host.hashes.size(), m.joiner.hashes.size());
    for (size_t f = 0; f < both; ++f) {
      if (m.host.hashes[f] && m.joiner.hashes[f]) {
        ASSERT_EQ(*m.host.hashes[f], *m.joiner.hashes[f]) << c.name << " frame " << f;
      }
    }
  }
}

// States go as their changes from the one before: a match ends and the next
// begins (whole States between), and every packet either way is taken, in the
// second match as in the first, where the copies agree.
TEST(ReliableLinkTest, ChangesCarryOneMatchAfterAnother) {
  Match m;
  m.Start();
  for (int i = 0; i < 8 * kStepsPerSecond; ++i) m.Step(Player);
  m.host.With([] { platform::Layer().input.Press(platform::kKeyEscape); });
  const auto atMenu = [](GameCopy& copy) { return copy.With([] { return gameOn == 0; }); };
  for (int i = 0; i < 600 && !(atMenu(m.host) && atMenu(m.joiner)); ++i) m.Step(nullptr);
  ASSERT_TRUE(atMenu(m.host) && atMenu(m.joiner));
  m.host.hashes.clear();
  m.joiner.hashes.clear();
  m.joiner.With([] { ClickCanvas(200.0f, 292.0f); });  // the joiner's plate this time
  for (int i = 0; i < 600 && !(m.host.session->InMatch() && m.joiner.session->InMatch()); ++i)
    m.Step(Player);
  ASSERT_TRUE(m.host.session->InMatch() && m.joiner.session->InMatch());
  for (int i = 0; i < 20 * kStepsPerSecond; ++i) m.Step(Player);
  for (GameCopy* copy : {&m.host, &m.joiner}) {
    EXPECT_TRUE(copy->session->InMatch());
    EXPECT_EQ(copy->session->packetsRefused, 0u);
  }
  size_t compared = 0;
  const size_t both = std::min(m.host.hashes.size(), m.joiner.hashes.size());
  for (size_t f = 0; f < both; ++f) {
    if (!m.host.hashes[f] || !m.joiner.hashes[f]) continue;
    ASSERT_EQ(*m.host.hashes[f], *m.joiner.hashes[f]) << "frame " << f << " of the second match";
    ++compared;
  }
  EXPECT_GT(compared, size_t{500});
  // Each way, read in order: every packet is taken, and nearly every State is a change.
  for (int side = 0; side < 2; ++side) {
    LinkMemory heard;
    size_t states = 0, changes = 0;
    for (const auto& bytes : m.link.SentTowards(side)) {
      const std::optional<Message> got = Decode(bytes, nullptr, &heard);
      ASSERT_TRUE(got) << "towards " << side;
      if (got->kind != Message::Kind::kState) continue;
      ++states;
      if (!VersionOf(bytes)) ++changes;
    }
    EXPECT_GT(changes, states * 9 / 10) << "towards " << side;
  }
}

}  // namespace
