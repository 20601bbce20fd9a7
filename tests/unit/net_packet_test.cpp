// The packet decoder is the door the network comes in by: every packet it takes
// is within bounds, and a cut, a stray byte or noise is refused, never a crash.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "net/packet.h"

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
  return {.x = x,
          .y = -3.5f,
          .mouseHits = 1,
          .spaceHits = 2,
          .mouseDown = true,
          .viewAtRest = false,
          .keysDown = keys};
}

// A pointer wandering, pressing and holding keys, with stretches held still.
std::vector<InputRecord> Wandering(size_t n) {
  std::vector<InputRecord> records;
  for (size_t i = 0; i < n; ++i) {
    InputRecord r =
        Record(100.0f + static_cast<float>(i % 7) * 0.37f, static_cast<uint16_t>((i / 5) % 4));
    r.y = i % 3 == 0 ? -0.0f : 380.5f - static_cast<float>(i);
    r.mouseHits = i % 11 == 0 ? 1 : 0;
    r.spaceHits = i % 13 == 0 ? 2 : 0;
    r.mouseDown = i % 4 < 2;
    r.viewAtRest = i % 9 != 0;
    records.push_back(r);
  }
  return records;
}

// Valid packets of every kind, the seeds of the noise below.
std::vector<std::vector<uint8_t>> Samples() {
  Message hello{.kind = Message::Kind::kHello, .hello = {"K7QX2M"}, .refuse = {}, .state = {}};
  // A room's code as the join code: no prefix of it is a join code (it has a 0).
  Message roomHello{
      .kind = Message::Kind::kHello, .hello = {"0Z7QX2MVT9"}, .refuse = {}, .state = {}};
  Message welcome{.kind = Message::Kind::kWelcome, .hello = {}, .refuse = {}, .state = {}};
  Message refuse{.kind = Message::Kind::kRefuse,
                 .hello = {},
                 .refuse = {RefuseReason::kWrongCode},
                 .state = {}};
  Message menu{.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = {}};
  Message bye{.kind = Message::Kind::kBye, .hello = {}, .refuse = {}, .state = {}};
  Message busy{.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = {}};
  busy.state.alone = 200;
  busy.state.busy = true;
  Message ended = StateWith({});
  ended.state.phase = Phase::kEnded;
  ended.state.seed.reset();
  ended.state.endFrame = 99;
  Message gap = StateWith(Wandering(40));
  gap.state.ack = 0xFFFFFFF0;
  gap.state.gap = true;
  gap.state.firstSeq = 1u << 28;
  return {
      Encode(hello),
      Encode(roomHello),
      Encode(welcome),
      Encode(refuse),
      Encode(menu),
      Encode(bye),
      Encode(busy),
      Encode(ended),
      Encode(gap),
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

// Each record goes as its change from the one before: whatever the change, it
// comes back to the last bit of its floats, and the numbers of the packet with it.
TEST(PacketTest, RecordsComeBackToTheBit) {
  const float far = 100000.0f, tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* name;
    std::vector<InputRecord> records;
  };
  const Case cases[] = {
      {"Wandering", Wandering(kMaxRecordsPerPacket)},
      {"ZeroThenNegativeZero", {Record(0.0f, 0), Record(-0.0f, 0), Record(0.0f, 0)}},
      {"FromEdgeToEdge",
       {Record(-far, 0x1FF), Record(far, 0), Record(-far, 0x1FF), Record(tiny, 1)}},
      {"StillThenMoving",
       {Record(5.0f, 0), Record(5.0f, 0), Record(5.0f, 0), Record(5.0f + 1e-4f, 0)}},
      {"AllAtRest", std::vector<InputRecord>(kMaxRecordsPerPacket, InputRecord{})},
  };
  for (const Case& c : cases) {
    Message m = StateWith(c.records);
    m.state.firstSeq = UINT32_MAX - kMaxRecordsPerPacket;
    m.state.firstFrame = 0x7FFFFFFF;
    m.state.ack = UINT32_MAX;
    m.state.gap = true;
    const std::optional<Message> back = Decode(Encode(m));
    ASSERT_TRUE(back) << c.name;
    ASSERT_EQ(back->state.records.size(), c.records.size()) << c.name;
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(back->state.records[i], c.records[i]) << c.name << " " << i;
      EXPECT_EQ(std::bit_cast<uint32_t>(back->state.records[i].x),
                std::bit_cast<uint32_t>(c.records[i].x))
          << c.name << " " << i;
      EXPECT_EQ(std::bit_cast<uint32_t>(back->state.records[i].y),
                std::bit_cast<uint32_t>(c.records[i].y))
          << c.name << " " << i;
    }
    EXPECT_EQ(back->state.firstSeq, m.state.firstSeq) << c.name;
    EXPECT_EQ(back->state.firstFrame, m.state.firstFrame) << c.name;
    EXPECT_EQ(back->state.ack, m.state.ack) << c.name;
    EXPECT_TRUE(back->state.gap) << c.name;
  }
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
      {"TooManyRecords",
       StateWith(std::vector<InputRecord>(kMaxRecordsPerPacket + 1, Record(0, 0)))},
  };
  for (const BadCase& c : cases) {
    DecodeError error;
    EXPECT_FALSE(Decode(Encode(c.message), &error)) << c.name;
    EXPECT_EQ(error, DecodeError::kMalformed) << c.name;
  }
}

// A State packet of match 3 with `flags` and then `rest`, byte by byte.
std::vector<uint8_t> StateBytes(uint8_t flags, std::vector<uint8_t> rest) {
  // Match 3 in its match phase, no clicks, none seen, no match of its own.
  rest.insert(rest.begin(), {0x7D, 0xA1, kProtocolVersion, 4, 3, 0, 1, 0, 0, 0, 0, flags});
  return rest;
}

// Bytes no encoder of ours writes: a number or a change written longer than it
// need be, counts that do not add up, a flag of no meaning.
TEST(PacketTest, EncodingsLongerOrOtherThanOursAreRefused) {
  constexpr uint8_t kAck = 4, kRecords = 16, kGap = 32;
  // Records from sequence 0 at frame 0: the count, then each record's flags and fields.
  const auto records = [](std::vector<uint8_t> r) {
    r.insert(r.begin(), {0, 0});
    return StateBytes(kRecords, r);
  };
  ASSERT_TRUE(Decode(records({1, 2}))) << "the bytes the cases below change";
  ASSERT_TRUE(Decode(records({2, 4 | 64, 0x90, 0x03, 1}))) << "a step and a repeat";
  ASSERT_TRUE(Decode(StateBytes(kAck | kGap, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F})));
  struct Bytes {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Bytes cases[] = {
      {"AStepOfNothing", records({1, 4, 0})},
      {"PressesOfNone", records({1, 16, 0, 0})},
      {"KeysThatDidNotChange", records({1, 32, 0, 0})},
      {"ARepeatOfNone", records({1, 64, 0})},
      {"RepeatsPastTheCount", records({2, 64, 2})},
      {"FewerRecordsThanCounted", records({3, 64, 1})},
      {"NoRecordsCounted", records({0})},
      {"MoreThanAPacketHolds", records({65, 64, 64})},
      {"ARecordFlagOfNoMeaning", records({1, 128})},
      {"ANumberWrittenLong", StateBytes(kAck, {0x80, 0x00})},
      {"ANumberBeyond32Bits", StateBytes(kAck, {0xFF, 0xFF, 0xFF, 0xFF, 0x1F})},
      {"ANumberWithoutItsEnd", StateBytes(kAck, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"AGapWithoutAnAck", StateBytes(kGap, {})},
      {"BusyAloneYetInANetworkedMatch", StateBytes(64, {})},
      {"SequenceRunningPastTheEnd",
       StateBytes(kRecords, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 2, 64, 1})},
  };
  for (const Bytes& c : cases) {
    DecodeError error;
    EXPECT_FALSE(Decode(c.bytes, &error)) << c.name;
    EXPECT_EQ(error, DecodeError::kMalformed) << c.name;
  }
}

TEST(PacketTest, AnUnknownKindOrAStrangeMarkIsDropped) {
  std::vector<uint8_t> unknown =
      Encode(Message{.kind = Message::Kind::kWelcome, .hello = {}, .refuse = {}, .state = {}});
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
    EXPECT_TRUE(ValidCode(m.hello.code) || ValidRoomCode(m.hello.code)) << m.hello.code;
  }
  if (m.kind != Message::Kind::kState) return;
  EXPECT_LE(m.state.records.size(), kMaxRecordsPerPacket);
  for (const InputRecord& r : m.state.records) {
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    EXPECT_LE(std::fabs(r.x), 100000.0f);
    EXPECT_LE(std::fabs(r.y), 100000.0f);
    EXPECT_LE(r.mouseHits, 15);
    EXPECT_LE(r.spaceHits, 15);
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
          case 0:
            bytes[at] = static_cast<uint8_t>(random());
            break;
          case 1:
            bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
            break;
          default:
            bytes.resize(at);
            break;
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
