// Over a reliable link a State goes as its change from the one before: the
// receiver builds it again from what it holds, so what it builds must be what
// went, and a change that builds on a State it does not hold, or says more or
// other than an encoder of ours would, is refused.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/packet.h"

using namespace platform::net;

namespace {

Message AsMessage(const State& s) {
  return Message{.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = s};
}

InputRecord At(float x, float y) {
  return {.x = x,
          .y = y,
          .mouseHits = 0,
          .spaceHits = 0,
          .mouseDown = false,
          .viewAtRest = true,
          .keysDown = 0};
}

State Menu() { return State{}; }

// The host in match 3, having taken `ack` of the joiner's records.
State InMatch(uint32_t ack) {
  State s;
  s.match = 3;
  s.phase = Phase::kMatch;
  s.seed = 0xDEADBEEF;
  s.ack = ack;
  return s;
}

State WithRecords(State s, uint32_t firstSeq, uint32_t firstFrame,
                  std::vector<InputRecord> records) {
  s.firstSeq = firstSeq;
  s.firstFrame = firstFrame;
  s.records = std::move(records);
  return s;
}

bool Whole(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == (kMark & 0xFF) && bytes[1] == (kMark >> 8);
}

// Everything a State says, its floats to the bit.
std::string Describe(const State& s) {
  std::string d =
      "match " + std::to_string(s.match) + " phase " + std::to_string(static_cast<int>(s.phase)) +
      " requests " + std::to_string(s.requests) + " seen " + std::to_string(s.requestSeen) +
      " alone " + std::to_string(s.alone) + (s.busy ? " busy" : "") + (s.gap ? " gap" : "");
  if (s.seed) d += " seed " + std::to_string(*s.seed);
  if (s.endFrame) d += " end " + std::to_string(*s.endFrame);
  if (s.ack) d += " ack " + std::to_string(*s.ack);
  if (s.check)
    d += " check " + std::to_string(s.check->frame) + ":" + std::to_string(s.check->hash);
  if (!s.records.empty())
    d += " records from " + std::to_string(s.firstSeq) + " at " + std::to_string(s.firstFrame);
  for (const InputRecord& r : s.records)
    d += " [" + std::to_string(std::bit_cast<uint32_t>(r.x)) + " " +
         std::to_string(std::bit_cast<uint32_t>(r.y)) + " " + std::to_string(r.mouseHits) + " " +
         std::to_string(r.spaceHits) + " " + std::to_string(r.mouseDown) +
         std::to_string(r.viewAtRest) + " " + std::to_string(r.keysDown) + "]";
  return d;
}

// A session's States one way, in order, each whole or as a change as the
// encoder chose; every one must come back as it went.
TEST(ChangeTest, EveryStateComesBackAsItWent) {
  State checked = WithRecords(InMatch(40), 4, 10, {At(12.0f, 7.0f)});
  checked.check = State::Check{16, 0x12345678};
  State gap = InMatch(41);
  gap.gap = true;
  State ended = InMatch(41);
  ended.phase = Phase::kEnded;
  ended.seed.reset();
  ended.endFrame = 90;
  State clicked = Menu();
  clicked.requests = 1;
  clicked.requestSeen = 3;
  InputRecord pressed = At(200.0f, 381.0f);
  pressed.mouseHits = 1;
  pressed.keysDown = 0x101;
  struct Step {
    const char* name;
    State state;
    bool whole;
  };
  const Step steps[] = {
      {"at the menu", Menu(), true},
      {"the same again", Menu(), false},
      {"the match starts with its first record", WithRecords(InMatch(0), 0, 0, {At(10.0f, 5.0f)}),
       true},
      {"the next frame's record", WithRecords(InMatch(0), 1, 1, {At(11.0f, 5.5f)}), false},
      {"two at once, one held still",
       WithRecords(InMatch(0), 2, 2, {At(11.0f, 6.0f), At(11.0f, 6.0f)}), false},
      {"the other side's turn: its records taken", InMatch(40), false},
      {"nothing new: a keep-alive", InMatch(40), false},
      {"our turn again, frames on", checked, false},
      {"a record past the sequence", WithRecords(InMatch(40), 9, 11, {pressed}), false},
      {"a gap told of", gap, false},
      {"an acknowledgement that went back", InMatch(5), true},
      {"a record after the whole State", WithRecords(InMatch(5), 10, 5, {At(1.0f, 1.0f)}), false},
      {"the match ended here", ended, true},
      {"a record after the end", WithRecords(ended, 11, 6, {At(2.0f, 1.0f)}), false},
      {"back at the menu, a click", clicked, true},
  };
  LinkMemory sent, heard;
  for (const Step& step : steps) {
    const std::vector<uint8_t> bytes = Encode(AsMessage(step.state), &sent);
    EXPECT_EQ(Whole(bytes), step.whole) << step.name;
    DecodeError error;
    const std::optional<Message> back = Decode(bytes, &error, &heard);
    ASSERT_TRUE(back) << step.name << ": error " << static_cast<int>(error);
    ASSERT_EQ(back->kind, Message::Kind::kState) << step.name;
    EXPECT_EQ(Describe(back->state), Describe(step.state)) << step.name;
    // Every packet a lossy link carries stands alone, as before.
    const std::optional<Message> alone = Decode(Encode(AsMessage(step.state)));
    ASSERT_TRUE(alone) << step.name;
    EXPECT_EQ(Describe(alone->state), Describe(step.state)) << step.name;
  }
}

// A run of changes after a whole State, as the player on turn sends them.
std::vector<std::vector<uint8_t>> OnTurn(LinkMemory& sent, int changes) {
  std::vector<std::vector<uint8_t>> packets;
  packets.push_back(Encode(AsMessage(InMatch(0)), &sent));
  for (int i = 0; i < changes; ++i) {
    const auto f = static_cast<uint32_t>(i);
    State s = WithRecords(InMatch(0), f, f, {At(60.0f + static_cast<float>(i), 120.0f)});
    if (i % 16 == 15) s.check = State::Check{f + 1, 0xC0FFEE00 + f};
    packets.push_back(Encode(AsMessage(s), &sent));
  }
  return packets;
}

// The receiver must hold the very State a change builds on; after any packet it
// refused it takes no change until a whole State.
TEST(ChangeTest, AChangeWithoutTheStateItBuildsOnIsRefused) {
  LinkMemory sent;
  const std::vector<std::vector<uint8_t>> packets = OnTurn(sent, 3);
  ASSERT_TRUE(Whole(packets[0]));
  ASSERT_FALSE(Whole(packets[1]));
  struct Case {
    const char* name;
    bool withMemory;
    std::vector<size_t> taken;  // packets read before the one that must be refused
    size_t refused;
  };
  const Case cases[] = {
      {"on a lossy link, which keeps no memory", false, {0}, 1},
      {"as the first packet of the link", true, {}, 1},
      {"past a change that never came", true, {0, 1}, 3},
      {"doubled: once more after it came", true, {0, 1}, 1},
  };
  for (const Case& c : cases) {
    LinkMemory heard;
    LinkMemory* memory = c.withMemory ? &heard : nullptr;
    for (size_t i : c.taken) ASSERT_TRUE(Decode(packets[i], nullptr, memory)) << c.name;
    DecodeError error;
    EXPECT_FALSE(Decode(packets[c.refused], &error, memory)) << c.name;
    EXPECT_EQ(error, DecodeError::kNoEarlierState) << c.name;
  }

  // After a packet refused (noise from a broken stream), the next good change is
  // refused too; a whole State starts afresh, and its changes are taken.
  LinkMemory heard;
  ASSERT_TRUE(Decode(packets[0], nullptr, &heard));
  const std::vector<uint8_t> noise = {0xC4, 0x00, 0xFF};
  EXPECT_FALSE(Decode(noise, nullptr, &heard));
  EXPECT_FALSE(Decode(packets[1], nullptr, &heard));
  State ended = InMatch(7);
  ended.phase = Phase::kEnded;
  ended.seed.reset();
  ended.endFrame = 3;
  const std::vector<uint8_t> whole = Encode(AsMessage(ended), &sent);
  ASSERT_TRUE(Whole(whole));
  EXPECT_TRUE(Decode(whole, nullptr, &heard));
  const std::optional<Message> after = Decode(
      Encode(AsMessage(WithRecords(ended, 3, 3, {At(63.0f, 120.0f)})), &sent), nullptr, &heard);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->state.firstSeq, 3u);
  EXPECT_EQ(after->state.records.front().x, 63.0f);
}

// Bytes no encoder of ours writes, each after a whole State of match 3 (ack 17,
// no records yet) or of the menu.
TEST(ChangeTest, ChangesLongerOrOtherThanOursAreRefused) {
  constexpr uint8_t kAckGrew = 1, kGap = 2, kCheck = 4, kRecords = 8, kSeq = 16, kFrame = 32,
                    kMany = 64;
  // A change following the whole State: the change's byte, the count of changes
  // before it (none), its flags, then `rest`.
  const auto change = [](uint8_t flags, std::vector<uint8_t> rest) {
    rest.insert(rest.begin(), {0xC4, 0, flags});
    return rest;
  };
  State base = InMatch(17);
  base.seed.reset();
  // One record: a mouse-down and a step of x.
  const std::vector<uint8_t> record = {1 | 4, 0x02};
  const auto with = [&](std::vector<uint8_t> before, std::vector<uint8_t> after) {
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  struct Bytes {
    const char* name;
    State base;
    std::vector<uint8_t> bytes;
  };
  const Bytes good[] = {
      {"a record", base, change(kRecords, record)},
      {"an acknowledgement grown to the last number", base,
       change(kAckGrew, {0xEE, 0xFF, 0xFF, 0xFF, 0x0F})},
      {"two records from sequence 5", base,
       change(kRecords | kSeq | kMany, with({5, 2}, with(record, record)))},
  };
  for (const Bytes& c : good) {
    LinkMemory heard;
    ASSERT_TRUE(Decode(Encode(AsMessage(c.base)), nullptr, &heard));
    EXPECT_TRUE(Decode(c.bytes, nullptr, &heard)) << c.name << ": the bytes the cases below change";
  }
  const Bytes bad[] = {
      {"a flag of no meaning", base, change(128, {})},
      {"an acknowledgement grown by nothing", base, change(kAckGrew, {0})},
      {"an acknowledgement past 32 bits", base, change(kAckGrew, {0xEF, 0xFF, 0xFF, 0xFF, 0x0F})},
      {"an acknowledgement of the menu", Menu(), change(kAckGrew, {1})},
      {"a gap at the menu", Menu(), change(kGap, {})},
      {"a check at the menu", Menu(), change(kCheck, {16, 1, 2, 3, 4})},
      {"records at the menu", Menu(), change(kRecords, record)},
      {"the sequence number that follows, written out", base,
       change(kRecords | kSeq, with({0}, record))},
      {"the frame that follows, written out", base, change(kRecords | kFrame, with({0}, record))},
      {"a count of one record", base, change(kRecords | kMany, with({1}, record))},
      {"a count of none", base, change(kRecords | kMany, with({0}, record))},
      {"more than a packet holds", base, change(kRecords | kMany, {65, 64 | 4, 0x02, 64})},
      {"a sequence number without records", base, change(kSeq, {5})},
      {"a count without records", base, change(kMany, {2})},
      {"sequence numbers running past the end", base,
       change(kRecords | kSeq | kMany,
              with({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 2}, with(record, record)))},
      {"fewer records than counted", base, change(kRecords | kMany, with({3}, record))},
      {"a record cut short", base, change(kRecords, {4})},
      {"a check cut short", base, change(kCheck, {16, 1, 2})},
      {"a byte after the end", base, with(change(kRecords, record), {0})},
      {"only the change's own byte", base, {0xC4}},
  };
  for (const Bytes& c : bad) {
    LinkMemory heard;
    ASSERT_TRUE(Decode(Encode(AsMessage(c.base)), nullptr, &heard)) << c.name;
    DecodeError error;
    EXPECT_FALSE(Decode(c.bytes, &error, &heard)) << c.name;
    EXPECT_EQ(error, DecodeError::kMalformed) << c.name;
    EXPECT_FALSE(heard.known) << c.name << ": what follows is not taken";
  }
}

// Seeded noise on changes, each read against the State before it: whatever is
// taken is within the bounds, and every cut is refused. Run under
// AddressSanitizer in the sanitizer build.
TEST(ChangeTest, NoiseOnAChangeNeverGetsPastTheBounds) {
  LinkMemory sent;
  const std::vector<std::vector<uint8_t>> packets = OnTurn(sent, 40);
  // The memory as it stands before each change.
  std::vector<LinkMemory> before;
  LinkMemory heard;
  for (const std::vector<uint8_t>& p : packets) {
    before.push_back(heard);
    ASSERT_TRUE(Decode(p, nullptr, &heard));
  }
  for (size_t i = 1; i < packets.size(); ++i) {
    for (size_t n = 0; n < packets[i].size(); ++n) {
      LinkMemory m = before[i];
      EXPECT_FALSE(Decode(std::span(packets[i].data(), n), nullptr, &m)) << i << ": " << n;
    }
  }
  std::mt19937 random(20261219);
  size_t taken = 0;
  for (int i = 0; i < 100000; ++i) {
    const size_t at = 1 + random() % (packets.size() - 1);
    std::vector<uint8_t> bytes = packets[at];
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < changes && bytes.size() > 1; ++c) {
      // The change's own byte stays: noise behind it is what is tested here.
      const size_t where = 1 + random() % (bytes.size() - 1);
      switch (random() % 3) {
        case 0:
          bytes[where] = static_cast<uint8_t>(random());
          break;
        case 1:
          bytes.insert(bytes.begin() + static_cast<long>(where), static_cast<uint8_t>(random()));
          break;
        default:
          bytes.resize(where);
          break;
      }
    }
    LinkMemory m = before[at];
    const std::optional<Message> got = Decode(bytes, nullptr, &m);
    if (!got) continue;
    ++taken;
    const State& s = got->state;
    EXPECT_LE(s.records.size(), kMaxRecordsPerPacket);
    EXPECT_LE(uint64_t{s.firstSeq} + s.records.size(), uint64_t{UINT32_MAX});
    for (const InputRecord& r : s.records) {
      EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
      EXPECT_LE(std::fabs(r.x), kMaxCoordinate);
      EXPECT_LE(std::fabs(r.y), kMaxCoordinate);
      EXPECT_LE(r.mouseHits, kMaxHits);
      EXPECT_LE(r.spaceHits, kMaxHits);
      EXPECT_LT(r.keysDown, 1u << kMatchKeys.size());
    }
    // What was taken says the same when sent on whole.
    const std::optional<Message> again = Decode(Encode(*got));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state.records, s.records);
  }
  EXPECT_GT(taken, 0u);
}

}  // namespace
