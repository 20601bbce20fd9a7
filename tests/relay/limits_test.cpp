// Every limit the relay sets, each with the reason its seat is told, and a
// match's own traffic well inside them all.
#include <functional>
#include <set>

#include "tests/relay/relay_fixture.h"

namespace relay {
namespace {

class LimitsTest : public RelayFixture {
 public:
  // Opens a new room and joins it, leaving its creator in a and the other seat in b; a second call
  // overwrites both.
  void Pair() {
    std::string code;
    std::tie(a, code) = Create();
    b = Join(code);
  }
  // A message the other side reads at once.
  void Flow(SeatId from, size_t bytes) {
    // Reporting the bytes as written at once keeps the receiver's queue from filling, so a flood
    // can only trip the sender's rates. A message that was not forwarded has nothing to report.
    if (auto to = Send(from, bytes)) core.Written(*to, bytes);
  }
  SeatId a = 0, b = 0;
};

// Each case makes seat a break one limit in a new room, then expects a to be closed for that
// reason and b because its partner left.
TEST_F(LimitsTest, ASeatOverALimitIsClosedWithItsReasonAndThePartnerIsTold) {
  struct Case {
    const char* name;
    std::function<void(LimitsTest&)> abuse;
    RelayClose why;
  } cases[] = {
      {"one message over the size",
       [](LimitsTest& t) {
         // Both pieces belong to one message: the limit less 10, plus 11, is one byte too many.
         t.core.Piece(t.a, t.limits.maxMessageBytes - 10, false, true);
         t.core.Piece(t.a, 11, false, false);
       },
       RelayClose::kMessageTooBig},
      {"a text message", [](LimitsTest& t) { t.core.Piece(t.a, 5, true, true); },
       RelayClose::kTextMessage},
      {"a flood of small messages",
       [](LimitsTest& t) {
         // The loop leaves the clock alone, and 1000 messages carry just 1000 bytes, so the
         // message count trips and not the byte count.
         for (int i = 0; i < 1000; ++i) t.Flow(t.a, 1);
       },
       RelayClose::kTooManyMessages},
      {"a flood of pings",
       [](LimitsTest& t) {
         for (int i = 0; i < 1000; ++i) t.core.Control(t.a, 0);
       },
       RelayClose::kTooManyMessages},
      {"a flood of bytes",
       [](LimitsTest& t) {
         // The reverse balance: 400,000 bytes in only 100 messages.
         for (int i = 0; i < 100; ++i) t.Flow(t.a, 4000);
       },
       RelayClose::kTooManyBytes},
      {"silence",
       [](LimitsTest& t) {
         // b sends a control frame before every second that passes, so only a stays silent for the
         // whole idle time.
         for (int64_t ms = 0; ms < t.limits.idleMs; ms += 1000) {
           t.core.Control(t.b, 2);
           t.Advance(1000);
         }
       },
       RelayClose::kIdle},
  };
  for (const Case& c : cases) {
    told.clear();
    Pair();
    c.abuse(*this);
    Collect();
    EXPECT_EQ(told[a].closed, c.why) << c.name;
    EXPECT_EQ(told[b].closed, RelayClose::kOtherLeft) << c.name;
    EXPECT_EQ(Closes(c.why) > 0, true) << c.name;
    // Both seats must be reported gone, since the zero counts after the loop depend on it.
    core.Gone(a);
    core.Gone(b);
  }
  EXPECT_EQ(core.Connections(), 0u);
  EXPECT_EQ(core.Addresses(), 0u) << "nothing of the abusers is kept";
}

TEST_F(LimitsTest, AClosedSeatIsReadNoMoreAndForwardsNothing) {
  Pair();
  core.Piece(a, 5, true, true);
  // This piece is not text, so the refusal comes from the seat being closed and not from the kind
  // of message.
  EXPECT_FALSE(core.Piece(a, 5, false, true));
  EXPECT_EQ(core.Route(a, 5), std::nullopt);
  EXPECT_EQ(core.Route(b, 5), std::nullopt) << "the partner's room is gone too";
}

TEST_F(LimitsTest, ASeatThatDoesNotReadIsDroppedNotBufferedForever) {
  Pair();
  size_t sent = 0;
  // Written is never called, so what a sends stays queued for b. The cap of 10000 ends the loop if
  // the drop never comes.
  while (!told[b].closed && sent < 10000) {
    if (Send(a, 40)) ++sent;
    clock.now += 5;  // inside the sender's rates
  }
  EXPECT_EQ(told[b].closed, RelayClose::kNotReading);
  EXPECT_EQ(told[a].closed, RelayClose::kOtherLeft);
  EXPECT_LE(sent, limits.maxQueuedMessages);
}

TEST_F(LimitsTest, AReaderThatKeepsUpIsNeverDropped) {
  Pair();
  // 5000 messages 5 ms apart cover 25 seconds, and each is written before the next is sent.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(Send(a, 40), b);
    core.Written(b, 40);
    clock.now += 5;
  }
  EXPECT_FALSE(told[b].closed);
}

TEST_F(LimitsTest, MessagesWrittenInOneSendFreeTheQueueTogether) {
  Pair();
  // Batches of 100 messages leave in one write each: a reader that keeps up
  // this way stays; one whose last batch never leaves fills its queue as before.
  for (int batch = 0; batch < 20; ++batch) {
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(Send(a, 40), b) << "batch " << batch;
      clock.now += 5;
    }
    // The last argument is the number of messages the write held. If it freed only one, 99 would
    // remain per batch, 1980 after all 20.
    core.Written(b, 100 * 40, 100);
  }
  EXPECT_FALSE(told[b].closed);
  size_t sent = 0;
  while (!told[b].closed && sent < 10000) {
    if (Send(a, 40)) ++sent;
    clock.now += 5;
  }
  EXPECT_EQ(told[b].closed, RelayClose::kNotReading);
  // An exact count: any message still queued from the batches would make this smaller.
  EXPECT_EQ(sent, limits.maxQueuedMessages) << "nothing is left over from the batches";
}

TEST_F(LimitsTest, AMatchWithAStalledLinkStaysWellInside) {
  Pair();
  // Two minutes at a match's rate both ways, 60 messages a second of up to 120
  // bytes, with a 3 s stall every 20 s whose messages then come at once.
  std::vector<SeatId> backlog;
  for (int frame = 0; frame < 60 * 120; ++frame) {
    // At 16 ms a frame the 7200 frames take 115.2 seconds, slightly faster than 60 a second.
    clock.now += 16;
    // True for the last 180 of every 1200 frames. The sixth stall runs to the end of the loop, so
    // its messages are never sent.
    const bool stalled = frame % 1200 >= 1020;
    for (SeatId from : {a, b}) {
      if (stalled) {
        backlog.push_back(from);
        continue;
      }
      // The first seat handled after a stall sends the backlog of both, 2 x 180 = 360 messages,
      // with no time passing; the second then finds it empty.
      for (SeatId late : backlog) {
        const SeatId to = Send(late, 120).value_or(0);
        core.Written(to, 120);
      }
      backlog.clear();
      // 0 stands for a message that was not routed, which the next line rejects. Sizes run from 40
      // to 119 bytes.
      const SeatId to = Send(from, 40 + frame % 80).value_or(0);
      ASSERT_NE(to, 0u) << "frame " << frame;
      core.Written(to, 40 + frame % 80);
    }
    if (frame % 60 == 0) core.Tick();
  }
  Collect();
  EXPECT_FALSE(told[a].closed);
  EXPECT_FALSE(told[b].closed);
}

TEST_F(LimitsTest, AnAddressMayHoldSoManyRoomsAndConnections) {
  std::vector<SeatId> rooms;
  for (int i = 0; i < limits.maxRoomsPerAddress; ++i) rooms.push_back(Create("192.0.2.9").first);
  const SeatId extra = Create("192.0.2.9").first;
  EXPECT_EQ(told[extra].closed, RelayClose::kTooManyRooms);
  core.Gone(extra);
  core.Gone(rooms[0]);
  EXPECT_FALSE(Create("192.0.2.9").second.empty()) << "a room ended frees its place";

  // Connections: while in the handshake the direct address's are cut at once.
  std::vector<SeatId> held;
  for (int i = 0; i < limits.maxConnectionsPerAddress; ++i) held.push_back(Connect("192.0.2.20"));
  EXPECT_EQ(core.Accept("192.0.2.20"), std::nullopt);
  EXPECT_GT(core.figures().connectionsRefused, 0u);
  // Behind a proxy, the address the proxy names counts once the WebSocket is up.
  std::vector<SeatId> proxied;
  // One more than the limit, hence <=. Accept gets an empty address, so none of these is refused
  // until Open names one.
  for (int i = 0; i <= limits.maxConnectionsPerAddress; ++i) {
    proxied.push_back(core.Accept("").value());
    core.Open(proxied.back(), "/relay/7K/new", "192.0.2.30");
  }
  Collect();
  // The last seat is past the room limit as well, so this also shows that the connection limit is
  // the reason given first.
  EXPECT_EQ(told[proxied.back()].closed, RelayClose::kTooManyConnections);
  EXPECT_EQ(told[proxied[limits.maxRoomsPerAddress]].closed, RelayClose::kTooManyRooms);
}

TEST_F(LimitsTest, WrongCodesFromAnAddressAreThrottledForAMinute) {
  auto [a0, code] = Create();
  std::string wrong = code;
  // Swaps one character for a digit it cannot already be, so the code is sure to differ from the
  // real one.
  wrong[2] = wrong[2] == '9' ? '8' : '9';
  const int allowed = static_cast<int>(limits.wrongCodesPerMinute);
  for (int i = 0; i < allowed; ++i) {
    const SeatId s = Join(wrong, "203.0.113.50");
    EXPECT_EQ(told[s].closed, RelayClose::kNoSuchRoom) << i;
    core.Gone(s);
  }
  const SeatId right = Join(code, "203.0.113.50");
  EXPECT_EQ(told[right].closed, RelayClose::kTooManyWrongCodes)
      << "even the right code, until it has waited";
  core.Gone(right);
  EXPECT_EQ(core.Addresses(), 2u) << "the throttled address is remembered with no connection";
  EXPECT_EQ(told[Join(code, "203.0.113.51")].texts, std::vector<std::string>{"paired"})
      << "others are not throttled";
  // With 6 tries allowed a minute this is 10,000 ms, enough to earn one back.
  Advance(60000 / allowed);
  // A wrong code again: being told there is no such room proves that it was looked up and not
  // throttled.
  const SeatId again = Join(wrong, "203.0.113.50");
  EXPECT_EQ(told[again].closed, RelayClose::kNoSuchRoom)
      << "one more try a sixth of a minute later";
}

TEST_F(LimitsTest, HandshakesAndClosesThatHangAreCut) {
  const SeatId slow = Connect();
  // One millisecond short of the limit, then exactly on it, pins the boundary.
  Advance(limits.handshakeMs - 1);
  EXPECT_FALSE(told[slow].dropped);
  Advance(1);
  EXPECT_TRUE(told[slow].dropped);

  Pair();
  // The text message closes a, and b with it. Neither is reported gone, so both are still closing
  // when the grace time ends.
  core.Piece(a, 1, true, true);
  Advance(limits.closeGraceMs);
  EXPECT_TRUE(told[a].dropped) << "a seat that does not finish its close is cut";
  EXPECT_TRUE(told[b].dropped);
}

TEST_F(LimitsTest, TheProcessHoldsSoManyConnectionsAndAddresses) {
  Limits small;
  small.maxConnections = 3;
  small.maxAddresses = 2;
  RelayCore little(small, clock, random, log);
  // The third connection names no address yet, so three connections and two addresses fill both
  // limits exactly.
  auto s1 = little.Accept("192.0.2.1"), s2 = little.Accept("192.0.2.2"), s3 = little.Accept("");
  ASSERT_TRUE(s1 && s2 && s3);
  EXPECT_EQ(little.Accept(""), std::nullopt);
  // Naming a third address is what goes over, on a connection that was already accepted.
  little.Open(*s3, "/relay/7K/new", "192.0.2.3");
  auto actions = little.TakeActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].why, RelayClose::kServerFull) << "a third address is not remembered";
}

}  // namespace
}  // namespace relay
