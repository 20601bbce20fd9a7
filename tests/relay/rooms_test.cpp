// Rooms: making one, joining it, who is refused, and how a room ends.
#include <set>

#include "net/websocket/relay_protocol.h"
#include "tests/relay/relay_fixture.h"

namespace relay {
namespace {

using platform::net::ParseRoomCode;

// Drives the relay's rules directly, with no sockets and no real time: a test calls the core as
// the network side would, Collect gathers the resulting actions into `told`, and time passes only
// through Advance. Each test gets a new core, clock and log, so room numbers and counters start
// afresh. Actions caused by a direct call to the core show up in `told` only after a Collect.
class RoomsTest : public RelayFixture {};

TEST_F(RoomsTest, TheSecondSeatPairsAndEachHearsOnlyTheOther) {
  auto [a, code] = Create();
  // Ten characters are two for routing and eight of secret. Join splits the code at that point, so
  // a wrong length must stop the test.
  ASSERT_EQ(code.size(), 10u);
  EXPECT_EQ(code.substr(0, 2), "7K") << "the code keeps the creator's routing characters";
  EXPECT_EQ(core.RoomsWaiting(), 1u);
  const SeatId b = Join(code);
  // The creator's first text was its room code, so only its last one is compared; the joiner must
  // have heard nothing else.
  EXPECT_EQ(told[a].texts.back(), "paired");
  EXPECT_EQ(told[b].texts, std::vector<std::string>{"paired"});
  EXPECT_EQ(core.RoomsPlaying(), 1u);

  // With a second room open, a message sent to the wrong room would show as a wrong seat number.
  auto [c, code2] = Create("203.0.113.5");
  const SeatId d = Join(code2, "203.0.113.6");
  EXPECT_EQ(Send(a, 30), b);
  EXPECT_EQ(Send(b, 30), a);
  EXPECT_EQ(Send(c, 30), d);
  EXPECT_EQ(Send(d, 30), c);
  EXPECT_EQ(core.figures().messagesForwarded, 4u);
  // Four messages of 30 bytes each make 120.
  EXPECT_EQ(core.figures().bytesForwarded, 120u);
}

TEST_F(RoomsTest, MessagesBeforeThePartnerComesGoNowhere) {
  auto [a, code] = Create();
  EXPECT_EQ(Send(a, 30), std::nullopt);
  // Send also gives nullopt when Piece turns the message down; a seat left open shows that an
  // early message is no offence.
  EXPECT_FALSE(told[a].closed);
  EXPECT_EQ(core.figures().messagesForwarded, 0u);
}

TEST_F(RoomsTest, EachRoomGetsItsOwnCode) {
  std::set<std::string> codes;
  // Each room comes from its own address, so that no limit on one address gets in the way of fifty
  // rooms.
  for (int i = 0; i < 50; ++i) codes.insert(Create("192.0.2." + std::to_string(i)).second);
  EXPECT_EQ(codes.size(), 50u);
}

TEST_F(RoomsTest, TheRefusedAreToldWhy) {
  auto [a, code] = Create();
  Join(code);
  std::string wrong = code;
  // Changing only the last character keeps the code well formed: one ending in Z now ends in Y,
  // any other in Z. It must fail as unknown, not as malformed.
  wrong[9] = wrong[9] == 'Z' ? 'Y' : 'Z';
  struct Case {
    const char* name;
    std::string path;
    RelayClose why;
  } cases[] = {
      {"third seat", "/relay/" + code.substr(0, 2) + "/" + code.substr(2), RelayClose::kRoomFull},
      {"unknown code", "/relay/" + wrong.substr(0, 2) + "/" + wrong.substr(2),
       RelayClose::kNoSuchRoom},
      // Built by appending: GCC 12 warns wrongly (-Wrestrict) on "/" + a substring.
      {"no prefix", std::string("/").append(code, 0, 2).append("/").append(code, 2),
       RelayClose::kRoomFull},
      {"lower case", "/relay/7k/new", RelayClose::kBadRequest},
      {"short secret", "/relay/7K/ABCDEFG", RelayClose::kBadRequest},
      {"long secret", "/relay/7K/ABCDEFGHJ", RelayClose::kBadRequest},
      {"U is not a digit", "/relay/7U/new", RelayClose::kBadRequest},
      {"one segment", "/new", RelayClose::kBadRequest},
      {"empty", "", RelayClose::kBadRequest},
      {"metrics is not a room", "/metrics", RelayClose::kBadRequest},
      {"too long", "/" + std::string(300, 'a') + "/7K/new", RelayClose::kBadRequest},
  };
  for (const Case& c : cases) {
    const SeatId s = Connect("203.0.113." + std::to_string(&c - cases));
    core.Open(s, c.path, "");
    Collect();
    EXPECT_EQ(told[s].closed, c.why) << c.name;
  }
  EXPECT_EQ(core.RoomsPlaying(), 1u) << "the refusals left the room alone";
  EXPECT_FALSE(told[a].closed);
}

TEST_F(RoomsTest, ARoomWaitsItsTimeThenItsCodeHasExpired) {
  // Kept so that the same random bytes can be drawn again at the end of the test.
  const uint32_t firstDraw = random.next;
  auto [a, code] = Create();
  // Stops one step before the wait runs out. With a wait of 5000 ms it would take four steps to
  // 4000, and the Advance after the loop would reach 5000.
  for (int64_t ms = 0; ms < limits.waitForJoinMs - 1000; ms += 1000) {
    core.Control(a, 2);  // its pongs keep the creator from counting as idle
    Advance(1000);
  }
  EXPECT_FALSE(told[a].closed);
  Advance(1000);
  EXPECT_EQ(told[a].closed, RelayClose::kNobodyJoined);
  EXPECT_EQ(told[Join(code)].closed, RelayClose::kRoomExpired) << "a late friend is told so";
  // The late friend's tries are no guesses: they leave the wrong-code allowance whole.
  for (int i = 0; i < 2 * limits.wrongCodesPerMinute; ++i) {
    const SeatId late = Join(code);
    EXPECT_EQ(told[late].closed, RelayClose::kRoomExpired) << i;
    // The seat is given up after each try, so the connections from this one address do not pile
    // up.
    core.Gone(late);
  }
  // The same random draw again: the stale code goes to no new room.
  random.next = firstDraw;
  // The first draw would give the expired code again, so the core has to go on drawing until it
  // has another.
  auto [b, code2] = Create("203.0.113.8");
  EXPECT_NE(code2, code);
  EXPECT_EQ(code2.size(), 10u);
  EXPECT_EQ(told[Join(code)].closed, RelayClose::kRoomExpired);
}

TEST_F(RoomsTest, ExpiredCodesAreKeptAWhileAndNoMoreThanTheLimit) {
  limits.waitForJoinMs = 5000;
  // Three rooms expire below, one more than may be remembered, so exactly the oldest must drop
  // out.
  limits.maxExpiredCodes = 2;
  std::vector<std::string> codes;
  for (int i = 0; i < 3; ++i) {
    codes.push_back(Create("192.0.2." + std::to_string(i + 1)).second);
    Advance(limits.waitForJoinMs);  // each room's wait runs out in its own tick
  }
  EXPECT_EQ(told[Join(codes[0])].closed, RelayClose::kNoSuchRoom) << "the oldest is forgotten";
  EXPECT_EQ(told[Join(codes[1])].closed, RelayClose::kRoomExpired);
  EXPECT_EQ(told[Join(codes[2])].closed, RelayClose::kRoomExpired);
  Advance(limits.keepExpiredCodesMs);
  // The newest expired code is the one tried: once it is forgotten, the older one has had its time
  // too.
  EXPECT_EQ(told[Join(codes[2], "198.51.100.8")].closed, RelayClose::kNoSuchRoom)
      << "and after a while, all of them";
}

TEST_F(RoomsTest, WhenOneSeatLeavesTheOtherIsToldAndTheCodeIsGone) {
  auto [a, code] = Create();
  const SeatId b = Join(code);
  core.Gone(b);
  Collect();
  EXPECT_EQ(told[a].closed, RelayClose::kOtherLeft);
  EXPECT_EQ(core.RoomsPlaying() + core.RoomsWaiting(), 0u);
  // A room that ended because a player left is not remembered as expired, so its code is simply
  // unknown.
  EXPECT_EQ(told[Join(code, "198.51.100.9")].closed, RelayClose::kNoSuchRoom);
  core.Gone(a);
  // A closed seat still counts until Gone reports it. Both players are gone by now, and the one
  // left is the late joiner that was refused.
  EXPECT_EQ(core.Connections(), 1u);
}

TEST_F(RoomsTest, StoppingClosesEverySeatWithTheReason) {
  auto [a, code] = Create();
  const SeatId b = Join(code);
  const SeatId waiting = Connect("203.0.113.1");
  core.CloseAll(RelayClose::kServerRestarting);
  Collect();
  EXPECT_EQ(told[a].closed, RelayClose::kServerRestarting);
  EXPECT_EQ(told[b].closed, RelayClose::kServerRestarting);
  // This seat connected but never called Open, so it gets a drop and not a close reason.
  EXPECT_TRUE(told[waiting].dropped) << "a connection still in its handshake is cut";
}

TEST_F(RoomsTest, TheLogTellsEachRoomEventWithoutItsCode) {
  auto [a, code] = Create();
  Join(code);
  // The joiner came at the same fake moment as the creator, hence 0 s in the second line; these
  // 3000 ms become the 3 s of the third.
  Advance(3000);
  core.Control(a, 2);
  core.Gone(a);
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], "room 1 created");
  EXPECT_EQ(log.lines[1], "room 1 joined after 0 s");
  EXPECT_EQ(log.lines[2], "room 1 ended: a player left after 3 s paired");
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.find(code), std::string::npos);
    // The secret part must not appear by itself either, since a search for the whole code would
    // miss it.
    EXPECT_EQ(line.find(code.substr(2)), std::string::npos);
  }
}

TEST(RoomCodeTest, WhatAPlayerTypesIsReadAsTheCode) {
  struct Case {
    const char* typed;
    std::optional<std::string> code;
  } cases[] = {
      {"7KABCDEFGH", "7KABCDEFGH"},
      {"7kabc-defgh", "7KABCDEFGH"},
      {"7K AB CD EF GH", "7KABCDEFGH"},
      {"oOiIlL2345",
       "001111"
       "2345"},
      {"7KABCDEFG", std::nullopt},
      {"7KABCDEFGHJ", std::nullopt},
      {"7KABCDEFGU", std::nullopt},
      {"7KABC#EFGH", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRoomCode(c.typed), c.code) << c.typed;
  EXPECT_EQ(platform::net::FormatRoomCode("7KABCDEFGH"), "7KABC-DEFGH");
  EXPECT_EQ(ParseRoomCode(platform::net::FormatRoomCode("7KABCDEFGH")), "7KABCDEFGH");
}

TEST(RoomCodeTest, EachCloseReasonHasItsOwnCodeAndWords) {
  std::set<std::string_view> names;
  for (uint16_t c = 4000; c < 4000 + platform::net::kRelayCloseCount; ++c) {
    auto why = platform::net::RelayCloseFromCode(c);
    ASSERT_TRUE(why);
    // A WebSocket close frame carries at most 125 bytes, two of them the code, which leaves 123
    // for the words.
    EXPECT_LT(platform::net::RelayCloseText(*why).size(), 123u);
    names.insert(platform::net::RelayCloseName(*why));
  }
  // The set drops duplicates, so it reaches the full count only if no two reasons share a name.
  EXPECT_EQ(names.size(), platform::net::kRelayCloseCount);
  // 1000 is WebSocket's own code for a normal close and must not be taken for a reason of the
  // relay's; nor may the first number past the last reason.
  EXPECT_FALSE(platform::net::RelayCloseFromCode(1000));
  EXPECT_FALSE(platform::net::RelayCloseFromCode(4000 + platform::net::kRelayCloseCount));
}

}  // namespace
}  // namespace relay
