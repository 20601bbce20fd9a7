// The packet decoder is the door the network comes in by: every packet it takes
// is within bounds, and a cut, a stray byte or noise is refused, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/net/packet.h"

using namespace platform::net;

namespace {

Message StateWith(std::vector<InputRecord> records) {
  Message m{.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = {}};
  m.state.match = 3;
  m.state.phase = Phase::kMatch;
  m.state.seed = 0xDEADBEEF;
  m.state.ack = 17;
  m.state.check = State::Check{32, 0x12345678};
  m.state.firstSeq = 40;
  m.state.firstFrame = 100;
  m.state.records = std::move(records);
  return m;
}

InputRecord Record(float x, uint16_t keys) {
  return {.x = x, .y = -3.5f, .mouseHits = 1, .spaceHits = 2, .mouseDown = true, .viewAtRest = false,
          .keysDown = keys};
}

// Valid packets of every kind, the seeds of the noise below.
std::vector<std::vector<uint8_t>> Samples() {
  Message hello{.kind = Message::Kind::kHello, .hello = {"K7QX2M"}, .refuse = {}, .state = {}};
  Message welcome{.kind = Message::Kind::kWelcome, .hello = {}, .refuse = {}, .state = {}};
  Message refuse{.kind = Message::Kind::kRefuse, .hello = {}, .refuse = {RefuseReason::kWrongCode}, .state = {}};
  Message menu{.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = {}};
  Message ended = StateWith({});
  ended.state.phase = Phase::kEnded;
  ended.state.seed.reset();
  ended.state.endFrame = 99;
  return {Encode(hello), Encode(welcome), Encode(refuse), Encode(menu), Encode(ended),
          Encode(StateWith({Record(1.0f, 0), Record(1.0f, 0), Record(2.5f, 0x1FF), Record(2.5f, 3)}))};
}

TEST(PacketTest, EveryKindComesBackAsItWent) {
  const Message m = StateWith({Record(1.0f, 0), Record(1.0f, 0), Record(7.25f, 0x101)});
  const std::optional<Message> back = Decode(Encode(m));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->state.records, m.state.records);
  EXPECT_EQ(back->state.seed, m.state.seed);
  EXPECT_EQ(back->state.check->hash, 0x12345678u);
  for (const std::vector<uint8_t>& bytes : Samples()) EXPECT_TRUE(Decode(bytes)) << bytes.size();
}

TEST(PacketTest, RunsOfEqualRecordsTravelAsOne) {
  const std::vector<InputRecord> still(60, Record(5.0f, 0));
  EXPECT_LT(Encode(StateWith(still)).size(), 60u);
}

struct BadCase {
  const char* name;
  Message message;
};

TEST(PacketTest, ValuesOutOfBoundsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  InputRecord tooManyHits = Record(0, 0);
  tooManyHits.mouseHits = 200;
  Message noMatch = StateWith({Record(0, 0)});
  noMatch.state.match = 0;
  Message endWithoutEnd = StateWith({});
  endWithoutEnd.state.phase = Phase::kEnded;
  const BadCase cases[] = {
      {"NotANumber", StateWith({Record(nan, 0)})},
      {"Infinite", StateWith({Record(inf, 0)})},
      {"FarOffTheScreen", StateWith({Record(1e9f, 0)})},
      {"AKeyTheMatchDoesNotRead", StateWith({Record(0, 0x200)})},
      {"TooManyPresses", StateWith({tooManyHits})},
      {"RecordsOfNoMatch", noMatch},
      {"AnEndWithoutItsFrame", endWithoutEnd},
      {"TooManyRecords", StateWith(std::vector<InputRecord>(kMaxRecordsPerPacket + 1, Record(0, 0)))},
  };
  for (const BadCase& c : cases) {
    DecodeError error;
    EXPECT_FALSE(Decode(Encode(c.message), &error)) << c.name;
    EXPECT_EQ(error, DecodeError::kMalformed) << c.name;
  }
}

TEST(PacketTest, AnUnknownKindOrAStrangeMarkIsDropped) {
  std::vector<uint8_t> unknown = Encode(Message{.kind = Message::Kind::kWelcome, .hello = {}, .refuse = {}, .state = {}});
  unknown[3] = 77;
  DecodeError error;
  EXPECT_FALSE(Decode(unknown, &error));
  EXPECT_EQ(error, DecodeError::kMalformed);
  unknown[0] ^= 0xFF;
  EXPECT_FALSE(Decode(unknown, &error));
  EXPECT_EQ(error, DecodeError::kForeign);
}

TEST(PacketTest, EveryCutOfAGoodPacketIsRefused) {
  for (const std::vector<uint8_t>& bytes : Samples()) {
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(Decode(std::span(bytes.data(), n))) << n << " of " << bytes.size();
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer));
  }
}

// What a decoded packet may hold, whatever the bytes were.
void ExpectWithinBounds(const Message& m) {
  if (m.kind == Message::Kind::kHello) {
    EXPECT_TRUE(ValidCode(m.hello.code));
  }
  if (m.kind != Message::Kind::kState) return;
  EXPECT_LE(m.state.records.size(), kMaxRecordsPerPacket);
  for (const InputRecord& r : m.state.records) {
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    EXPECT_LE(std::fabs(r.x), 100000.0f);
    EXPECT_LE(r.mouseHits, 15);
    EXPECT_LT(r.keysDown, 1u << kMatchKeys.size());
  }
}

// Seeded noise: random bytes, and good packets with bytes changed, put in or cut.
// Run under AddressSanitizer in the sanitizer build.
TEST(PacketTest, NoiseNeverGetsPastTheBounds) {
  std::mt19937 random(20261218);
  const std::vector<std::vector<uint8_t>> samples = Samples();
  size_t taken = 0;
  for (int i = 0; i < 200000; ++i) {
    std::vector<uint8_t> bytes;
    if (i % 4 == 0) {
      bytes.resize(random() % 64);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    } else {
      bytes = samples[random() % samples.size()];
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int c = 0; c < changes && !bytes.empty(); ++c) {
        const size_t at = random() % bytes.size();
        switch (random() % 3) {
          case 0: bytes[at] = static_cast<uint8_t>(random()); break;
          case 1: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random())); break;
          default: bytes.resize(at); break;
        }
      }
    }
    const std::optional<Message> m = Decode(bytes);
    if (!m) continue;
    ++taken;
    ExpectWithinBounds(*m);
    // What was taken says the same when sent on.
    const std::optional<Message> again = Decode(Encode(*m));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state.records, m->state.records);
  }
  EXPECT_GT(taken, 0u);  // the noise did reach the checks behind the mark
}

}  // namespace
