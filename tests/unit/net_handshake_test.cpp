// Joining: the right code gets in; a wrong code, another version of the game and
// another program are refused, and both sides say why.
#include <gtest/gtest.h>
#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include "net/packet.h"
#include "net/session.h"
#include "tests/support/memory_link.h"
#include "tests/unit/test_support.h"

using namespace platform::net;

namespace {

// Services both sessions on a link's clock until neither is in the handshake.
void Settle(MemoryLink& link, Session& host, Session* joiner) {
  for (int64_t step = 0; step < 600; ++step) {
    const int64_t now = step * 16666667;
    host.Service(now);
    if (joiner) joiner->Service(now);
    link.Step();
    if (host.link() != Link::kHandshake && (!joiner || joiner->link() != Link::kHandshake)) return;
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

struct JoinCase {
  const char* name;
  const char* code;
  Link expected;
  const char* hostSays;
  const char* joinerSays;
};
// A failing case says which it was.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinTest, TheHostAnswersTheCode) {
  MemoryLink link({.loss = 0.3, .duplicate = 0.1, .minDelay = 0, .maxDelay = 5}, 3);
  Session host(Role::kHost, "K7QX2M", link.End(0));
  Session joiner(Role::kJoiner, GetParam().code, link.End(1));
  Settle(link, host, &joiner);
  EXPECT_EQ(host.link(), GetParam().expected);
  EXPECT_EQ(joiner.link(), GetParam().expected);
  EXPECT_NE(Joined(host.TakeNotices()).find(GetParam().hostSays), std::string::npos);
  EXPECT_NE(Joined(joiner.TakeNotices()).find(GetParam().joinerSays), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Codes, JoinTest,
                         ::testing::Values(JoinCase{"Right", "K7QX2M", Link::kConnected, "", ""},
                                           JoinCase{"Wrong", "K7QX2N", Link::kRefused,
                                                    "wrong join code", "refused the join code"},
                                           JoinCase{"ARoomCodeAtADirectHost", "0Z7QX2MVT9",
                                                    Link::kRefused, "wrong join code",
                                                    "refused the join code"}),
                         CaseName());

// A stranger speaking through the other end of the link.
struct StrangerCase {
  const char* name;
  std::vector<uint8_t> packet;
  RefuseReason answer;
  const char* hostSays;
};
// A failing case says which it was.
void PrintTo(const StrangerCase& c, std::ostream* os) { *os << c.name; }

class StrangerTest : public ::testing::TestWithParam<StrangerCase> {};

TEST_P(StrangerTest, IsRefusedWithTheReason) {
  MemoryLink link({}, 1);
  Session host(Role::kHost, "K7QX2M", link.End(0));
  std::shared_ptr<Transport> stranger = link.End(1);
  stranger->Send(GetParam().packet);
  Settle(link, host, nullptr);
  EXPECT_EQ(host.link(), Link::kRefused);
  EXPECT_NE(Joined(host.TakeNotices()).find(GetParam().hostSays), std::string::npos);
  link.Step();
  std::vector<uint8_t> answer;
  ASSERT_TRUE(stranger->Receive(answer));
  const std::optional<Message> m = Decode(answer);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, Message::Kind::kRefuse);
  EXPECT_EQ(m->refuse.reason, GetParam().answer);
}

// A Hello of protocol version 9: the mark, the version, the kind, a code.
const std::vector<uint8_t> kFutureHello = {0x7D, 0xA1, 9, 1, 'K', '7', 'Q', 'X', '2', 'M'};

INSTANTIATE_TEST_SUITE_P(Strangers, StrangerTest,
                         ::testing::Values(
                             StrangerCase{
                                 "AnotherVersion", kFutureHello, RefuseReason::kWrongVersion,
                                 "another version of Antipodes (network protocol 9; this copy has"},
                             StrangerCase{"AnotherProgram",
                                          {'G', 'E', 'T', ' ', '/'},
                                          RefuseReason::kNotAntipodes,
                                          "not a copy of Antipodes"}),
                         CaseName());

TEST(JoinTest, AJoinerOfAnotherVersionLearnsWhy) {
  MemoryLink link({}, 1);
  Session joiner(Role::kJoiner, "K7QX2M", link.End(1));
  std::shared_ptr<Transport> host = link.End(0);
  // What a host of any version answers a Hello it cannot read.
  Message refuse{.kind = Message::Kind::kRefuse,
                 .hello = {},
                 .refuse = {RefuseReason::kWrongVersion},
                 .state = {}};
  std::vector<uint8_t> bytes = Encode(refuse);
  bytes[2] = 9;  // from version 9
  host->Send(bytes);
  link.Step();
  joiner.Service(0);
  EXPECT_EQ(joiner.link(), Link::kRefused);
  // Both versions named, so the player knows which copy is the older.
  const std::string said = Joined(joiner.TakeNotices());
  EXPECT_NE(said.find("another version of Antipodes (network protocol 9; this copy has " +
                      std::to_string(kProtocolVersion) + ")"),
            std::string::npos)
      << said;
}

TEST(JoinTest, AHostThatNeverAnswersIsNotJoined) {
  MemoryLink link({}, 1);
  Session joiner(Role::kJoiner, "K7QX2M", link.End(1));
  for (int64_t step = 0; step < 600; ++step) joiner.Service(step * 16666667);
  EXPECT_EQ(joiner.link(), Link::kHandshake);  // the caller gives up after its wait
}

}  // namespace
