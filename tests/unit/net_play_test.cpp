// Two copies of the game joined by an in-memory network that loses, delays,
// doubles and reorders datagrams: a networked match stays the same match on both,
// and the same as that match played at one computer.
#include <gtest/gtest.h>
#include <ostream>

#include <memory>
#include <string>

#include "battle/man.h"
#include "battle/match.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "net/net_play.h"
#include "net/session_play.h"
#include "net/net_status.h"
#include "net/session.h"
#include "screen/screen.h"
#include "state/globals.h"
#include "tests/support/hand_transport.h"
#include "tests/support/memory_link.h"
#include "tests/support/session_clock.h"
#include "tests/unit/net_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using platform::net::Role;
using platform::net::Session;

namespace {

constexpr uint32_t kSeed = 4242;
constexpr float kBar0 = 381.0f, kBar1 = 18.0f;  // rows inside team 0's and team 1's bars

// A person who aims, walks, flips the view and fires, alternating between the two
// bars (the one not on turn ignores it), so both teams get shots off.
FrameInput Player(uint32_t f) {
  FrameInput in;
  const uint32_t t = f % 240;
  const float bar = (f / 240) % 2 == 0 ? kBar0 : kBar1;
  in.x = 60.0f + static_cast<float>(f % 280);
  in.y = 120.0f + static_cast<float>(f % 90);
  if (t < 40)
    in.held = {kKeyB};
  else if (t < 60)
    in.held = {kKeyT, kKeyV};
  else if (t < 100)
    in.x = 225.0f, in.y = bar, in.down = true;  // walk right
  else if (t == 120 || t == 122)
    in.x = 200.0f, in.y = t == 120 ? kBar0 : kBar1, in.presses = 1;
  else if (t < 150)
    in.held = {kKeyN};
  else if (t < 170)
    in.held = {kKeyC, kKeyLeftShift};
  else if (t == 200 && f % 480 < 240)
    in.x = 374.0f, in.y = bar, in.presses = 1;  // FLIP
  else if (t > 200 && t < 230)
    in.held = {kKeyLeft, kKeyG};
  return in;
}

struct Duel {
  explicit Duel(LinkFaults faults, uint32_t linkSeed = 7)
      : link(faults, linkSeed),
        host(std::make_shared<Session>(Role::kHost, kCode, link.End(0), [] { return kSeed; })),
        joiner(std::make_shared<Session>(Role::kJoiner, kCode, link.End(1))) {}
  // One step of both copies and of the network.
  void Round(const InputScript& script) {
    host.Pass(script);
    joiner.Pass(script);
    link.Step();
  }
  // Rounds until `done` holds, at most `limit`; whether it came to hold.
  bool RunUntil(const std::function<bool()>& done, int limit, const InputScript& script = Player) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Round(script);
    }
    return done();
  }
  bool BothConnected() { return host.session->Connected() && joiner.session->Connected(); }
  bool BothInMatch() { return host.session->InMatch() && joiner.session->InMatch(); }
  bool BothAtMenu() {
    return host.With([] { return gameOn == 0; }) && joiner.With([] { return gameOn == 0; });
  }
  MemoryLink link;
  GameCopy host, joiner;
};

// The match played at one computer: the same seed, the same input frame by frame.
std::vector<std::optional<uint32_t>> PlayLocally(size_t frames) {
  GameCopy local;
  local.With([] {
    SeedRnd(kSeed);
    InitGame(1, 1);
    timer = CreateTimer(60.0);
  });
  while (local.hashes.size() < frames) local.Pass(Player);
  return local.hashes;
}

struct LinkCase {
  const char* name;
  LinkFaults faults;
};
// A failing case says which it was.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LockstepTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LockstepTest, BothCopiesPlayTheMatchThatOneComputerWouldPlay) {
  Duel d(GetParam().faults);
  ASSERT_TRUE(d.RunUntil([&] { return d.BothConnected(); }, 600));
  d.host.With([] { ClickCanvas(200.0f, 292.0f); });  // the two-player plate
  ASSERT_TRUE(d.RunUntil([&] { return d.BothInMatch(); }, 600));
  d.host.With([] { EXPECT_EQ(screenRot, 180); });  // each side sees its own team upright
  d.joiner.With([] { EXPECT_EQ(screenRot, 0); });

  // Whole turns, then the host's Escape ends the match on both.
  constexpr uint32_t kFrames = 2400;
  ASSERT_TRUE(d.RunUntil([&] { return d.host.session->Frame() >= kFrames; }, 20 * kFrames));
  d.host.With([] { Layer().input.Press(kKeyEscape); });
  ASSERT_TRUE(d.RunUntil([&] { return d.BothAtMenu(); }, 600));
  d.host.With([] { EXPECT_FALSE(NetInMatch()); });

  const size_t common = std::min(d.host.hashes.size(), d.joiner.hashes.size());
  ASSERT_GE(common, kFrames - 1);
  // A frame a spectator ran while catching up has no hash of its own; the next
  // one shows any difference it made.
  const std::vector<std::optional<uint32_t>> local = PlayLocally(common);
  size_t compared = 0;
  for (size_t f = 0; f < common; ++f) {
    if (d.host.hashes[f] && d.joiner.hashes[f]) {
      ASSERT_EQ(*d.host.hashes[f], *d.joiner.hashes[f]) << "after frame " << f;
      ++compared;
    }
    if (d.host.hashes[f]) {
      ASSERT_EQ(*d.host.hashes[f], *local[f]) << "after frame " << f << " of the local match";
    }
  }
  EXPECT_GT(compared, common / 4);
  // The match went somewhere: shots changed the ground and both teams had turns.
  EXPECT_NE(d.host.hashes.front(), d.host.hashes.back());
}

INSTANTIATE_TEST_SUITE_P(
    Links, LockstepTest,
    ::testing::Values(LinkCase{"Perfect", {}},
                      LinkCase{"Slow", {.loss = 0, .duplicate = 0, .minDelay = 6, .maxDelay = 9}},
                      LinkCase{"LossyDoublingReordering",
                               {.loss = 0.25, .duplicate = 0.2, .minDelay = 1, .maxDelay = 12}}),
    CaseName());

FrameInput Idle(uint32_t) { return {}; }

// Two connected copies in a fresh match started from the host's menu.
class NetMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.RunUntil([&] { return d.BothConnected(); }, 600));
    d.host.With([] { ClickCanvas(200.0f, 292.0f); });
    ASSERT_TRUE(d.RunUntil([&] { return d.BothInMatch(); }, 600, Idle));
    ASSERT_TRUE(d.RunUntil([&] { return d.joiner.session->Frame() > 30; }, 600, Idle));
  }
  // The copy whose player is on turn, and the other.
  GameCopy& OnTurn() { return SlotOnTurn() == 1 ? d.host : d.joiner; }
  GameCopy& Spectator() { return SlotOnTurn() == 1 ? d.joiner : d.host; }
  int SlotOnTurn() {
    return d.host.With([] { return TTeam::SlotOf(TTeam::turn); });
  }
  static float OwnBar() { return NetLocalSlot() == 0 ? kBar0 : kBar1; }
  Duel d{LinkFaults{.loss = 0.1, .duplicate = 0.1, .minDelay = 1, .maxDelay = 4}};
};

TEST_F(NetMatchTest, TheJoinersPlateStartsTheNextMatchOnBoth) {
  d.host.With([] { Layer().input.Press(kKeyEscape); });
  ASSERT_TRUE(d.RunUntil([&] { return d.BothAtMenu(); }, 600, Idle));
  d.joiner.With([] { ClickCanvas(200.0f, 292.0f); });
  ASSERT_TRUE(d.RunUntil([&] { return d.BothInMatch(); }, 600, Idle));
  d.host.With([] { EXPECT_EQ(gameOn, 1); });
  d.joiner.With([] { EXPECT_EQ(gameOn, 1); });
}

TEST_F(NetMatchTest, TheSpectatorsClicksAndKeysCountForNothing) {
  GameCopy& spectator = Spectator();
  const int before = SlotOnTurn();
  for (int i = 0; i < 120; ++i) {
    spectator.With([] {
      // FIRE, and the keys that aim and walk, on the spectator's own bar.
      ApplyInput({.x = 200.0f,
                  .y = OwnBar(),
                  .down = false,
                  .presses = 1,
                  .held = {kKeyT, kKeyB, kKeyRight}});
      Layer().input.Press(kKeySpace);
    });
    d.Round(Idle);
  }
  EXPECT_EQ(SlotOnTurn(), before);
  d.host.With([] { EXPECT_FALSE(shot); });
  d.joiner.With([] { EXPECT_FALSE(shot); });
  // ...and it shows the other player's pointer, not its own.
  const InputScript there = [](uint32_t) {
    return FrameInput{.x = 123.0f, .y = 77.0f, .down = false, .presses = 0, .held = {}};
  };
  GameCopy& player = OnTurn();
  for (int i = 0; i < 30; ++i) {
    player.Pass(there);
    spectator.Pass(Idle);
    d.link.Step();
  }
  spectator.With([&] {
    EXPECT_EQ(mX, 123.0f);
    EXPECT_EQ(mY, 77.0f);
  });
}

TEST_F(NetMatchTest, SpaceByThePlayerOnTurnFiresOnBoth) {
  GameCopy& player = OnTurn();
  GameCopy& spectator = Spectator();
  player.With([] { Layer().input.Press(kKeySpace); });
  bool seenHere = false, seenThere = false;
  for (int i = 0; i < 120 && !(seenHere && seenThere); ++i) {
    d.Round(Idle);
    seenHere = seenHere || player.With([] { return shot != nullptr; });
    seenThere = seenThere || spectator.With([] { return shot != nullptr; });
  }
  EXPECT_TRUE(seenHere);
  EXPECT_TRUE(seenThere);
  // One press, one shot: the press was used up by the record it went into.
  player.With([] { EXPECT_EQ(Layer().input.keyHits[kKeySpace], 0); });
}

struct Ending {
  const char* name;
  bool byPlayerOnTurn;
  bool exitPlate;  // EXIT on the bar, else Escape
};
// A failing case says which it was.
void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

class NetEndingTest : public NetMatchTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(NetEndingTest, EndsTheMatchOnBoth) {
  GameCopy& who = GetParam().byPlayerOnTurn ? OnTurn() : Spectator();
  if (GetParam().exitPlate) {
    who.Pass([](uint32_t) {
      return FrameInput{.x = 25.0f, .y = OwnBar(), .down = false, .presses = 1, .held = {}};
    });
  } else {
    who.With([] { Layer().input.Press(kKeyEscape); });
  }
  ASSERT_TRUE(d.RunUntil([&] { return d.BothAtMenu(); }, 600, Idle));
  // Still connected, and the menu's plate starts the next match.
  EXPECT_TRUE(d.BothConnected());
  EXPECT_FALSE(d.host.session->InMatch() || d.joiner.session->InMatch());
}

INSTANTIATE_TEST_SUITE_P(Endings, NetEndingTest,
                         ::testing::Values(Ending{"EscapeOnTurn", true, false},
                                           Ending{"EscapeWatching", false, false},
                                           Ending{"ExitPlateOnTurn", true, true}),
                         CaseName());

// A copy left alone must be back at its menu within 5 s of its own clock.
constexpr int kFiveSeconds = 300;

TEST_F(NetMatchTest, ACutLinkBringsBothBackToTheirMenusWithinFiveSeconds) {
  testing::internal::CaptureStderr();
  d.link.Cut();
  ASSERT_TRUE(d.RunUntil([&] { return d.BothAtMenu(); }, kFiveSeconds, Idle));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("connection is lost"), std::string::npos) << err;
  EXPECT_FALSE(d.host.session->Connected());
  // Alone, the menu is the local game's again: its plate starts a match here.
  d.host.With([] { ClickCanvas(200.0f, 292.0f); });
  d.Round(Idle);
  d.host.With([] {
    EXPECT_EQ(gameOn, 1);
    EXPECT_FALSE(NetInMatch());
  });
}

TEST_F(NetMatchTest, AClosedConnectionIsNoticedAtOnce) {
  testing::internal::CaptureStderr();
  d.link.Close(0);  // the host's program ends
  ASSERT_TRUE(d.RunUntil([&] { return d.joiner.With([] { return gameOn == 0; }); }, 5, Idle));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the other player has left"),
            std::string::npos);
}

TEST_F(NetMatchTest, ASessionTakenAwayMidMatchEndsTheMatchThere) {
  testing::internal::CaptureStderr();
  // The player leaves the room while the match runs: its copy is back at its
  // menu at the next frame, never playing the match on as a local one.
  d.joiner.With([] {
    InstallNetSession(nullptr);
    EXPECT_TRUE(NetInMatch());
  });
  d.Round(Idle);
  d.joiner.With([] {
    EXPECT_EQ(gameOn, 0);
    EXPECT_FALSE(NetInMatch());
    EXPECT_FALSE(NetConnected());
  });
  // The other side hears of it as of any copy that has gone.
  ASSERT_TRUE(d.RunUntil([&] { return d.host.With([] { return gameOn == 0; }); }, 300, Idle));
  testing::internal::GetCapturedStderr();
}

TEST_F(NetMatchTest, CopiesThatDisagreeEndTheMatchOutOfSync) {
  testing::internal::CaptureStderr();
  d.joiner.With([] { team[0]->men[0]->x ^= 1; });  // a fault of one copy
  ASSERT_TRUE(d.RunUntil([&] { return d.BothAtMenu(); }, 200, Idle));
  const std::string err = testing::internal::GetCapturedStderr();
  size_t count = 0;
  for (size_t at = err.find("out of sync"); at != std::string::npos;
       at = err.find("out of sync", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << err;  // each copy says so
}

// Why the match ended, on the screen as well as in the terminal: the words in the
// status line, from the menu's first frame until the player starts another match.
struct Words {
  const char* name;
  void (*fault)(Duel& d);
  bool onHost;  // whose screen is checked
  const char* text;
};
void PrintTo(const Words& c, std::ostream* os) { *os << c.name; }

class NetEndingWordsTest : public NetMatchTest, public ::testing::WithParamInterface<Words> {};

TEST_P(NetEndingWordsTest, TheScreenSaysWhyUntilTheNextMatch) {
  const Words& c = GetParam();
  GameCopy& copy = c.onHost ? d.host : d.joiner;
  testing::internal::CaptureStderr();
  c.fault(d);
  ASSERT_TRUE(
      d.RunUntil([&] { return copy.With([] { return gameOn == 0; }); }, kFiveSeconds, Idle));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(c.text), std::string::npos) << err;  // the terminal is still told
  copy.Pass(Idle);
  copy.With([&] {
    EXPECT_EQ(CurrentNetStatus().kind, NetStatusKind::kEnded);
    EXPECT_EQ(CurrentNetStatus().text, c.text);
    size_t letters = 0, drawn = 0;
    for (const char* p = c.text; *p; ++p) letters += *p != ' ';
    for (const DrawOp& op : copy.Backend().LastFrame())
      drawn += op.kind == DrawOp::Kind::kImage && op.image->name == "lettering.png";
    EXPECT_EQ(drawn, letters);
    ClickCanvas(174.0f, 292.0f);  // a match against the computer, here
  });
  copy.Pass(Idle);
  copy.With([] {
    EXPECT_EQ(gameOn, 1);
    EXPECT_EQ(CurrentNetStatus().kind, NetStatusKind::kNone);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Endings, NetEndingWordsTest,
    ::testing::Values(
        Words{"TheHostQuits", [](Duel& d) { d.link.Close(0); }, false, "the other player has left"},
        Words{"TheLinkIsCut", [](Duel& d) { d.link.Cut(); }, true,
              "no word from the other player for 4 s: the connection is lost"},
        Words{"TheCopiesDisagree", [](Duel& d) { d.joiner.With([] { team[0]->men[0]->x ^= 1; }); },
              true, "out of sync"}),
    CaseName());

TEST(NetMenuTest, AttractModeNeverStartsWhileConnected) {
  Duel d(LinkFaults{});
  ASSERT_TRUE(d.RunUntil([&] { return d.BothConnected(); }, 600));
  d.RunUntil([] { return false; }, 2400);  // 40 s of menu
  EXPECT_TRUE(d.BothAtMenu());
  d.host.With([] { EXPECT_GT(demoCount, 2000); });
}

// A copy stopped for 6 s (a debugger, a laptop lid) is given up on by the other
// after 4 s; back, it learns so from the first packets it reads, not from 4 s
// more of its own silence rule.
TEST_F(NetMatchTest, ACopyBackFromAStopLearnsAtOnceThatTheOtherGaveUp) {
  testing::internal::CaptureStderr();
  for (int i = 0; i < 6 * 60; ++i) {
    d.host.Pass(Idle);
    d.link.Step();
  }
  ASSERT_FALSE(d.host.session->Connected());
  ASSERT_TRUE(d.RunUntil([&] { return d.joiner.With([] { return gameOn == 0; }); }, 5, Idle));
  EXPECT_FALSE(d.joiner.session->Connected());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the other player has left"),
            std::string::npos);
}

// A spectator held up for a moment (a late datagram, a busy machine) runs the
// frames it holds two a pass until it is back at the network's own delay, not
// that delay plus every hold-up so far.
TEST_F(NetMatchTest, ASpectatorHeldUpCatchesUp) {
  GameCopy& player = OnTurn();
  GameCopy& spectator = Spectator();
  const auto behind = [&] {
    return static_cast<int>(player.session->Frame()) - static_cast<int>(spectator.session->Frame());
  };
  d.RunUntil([] { return false; }, 60, Idle);
  const int usual = behind();
  for (int i = 0; i < 30; ++i) {  // half a second without a pass of the spectator
    player.Pass(Idle);
    d.link.Step();
  }
  ASSERT_GE(behind(), usual + 25);
  d.RunUntil([] { return false; }, 120, Idle);
  EXPECT_LE(behind(), usual + 1);
  EXPECT_EQ(SlotOnTurn(), player.session->LocalSlot()) << "the same turn throughout";
}

// While connected, a match against the computer is one copy's own; the other
// copy's two-player plate is turned down with a word why, and nobody is left in
// a networked match the other copy never entered.
struct AloneCase {
  const char* name;
  bool hostAlone;  // the host plays the computer, else the joiner does
  bool atOnce;     // the other clicks in the same frame, before it can know
};
void PrintTo(const AloneCase& c, std::ostream* os) { *os << c.name; }

class NetAloneTest : public ::testing::TestWithParam<AloneCase> {};

TEST_P(NetAloneTest, AMatchAgainstTheComputerIsOneCopysOwn) {
  Duel d(LinkFaults{.loss = 0.1, .duplicate = 0.1, .minDelay = 1, .maxDelay = 4});
  ASSERT_TRUE(d.RunUntil([&] { return d.BothConnected(); }, 600));
  d.RunUntil([] { return false; }, 30, Idle);
  GameCopy& alone = GetParam().hostAlone ? d.host : d.joiner;
  GameCopy& other = GetParam().hostAlone ? d.joiner : d.host;
  testing::internal::CaptureStderr();
  alone.With([] { ClickCanvas(226.0f, 292.0f); });  // a person as team 0 against the computer
  if (!GetParam().atOnce) d.RunUntil([] { return false; }, 30, Idle);
  other.With([] { ClickCanvas(200.0f, 292.0f); });  // the two-player plate
  d.RunUntil([] { return false; }, 300, Idle);
  const std::string err = testing::internal::GetCapturedStderr();
  alone.With([] { EXPECT_EQ(gameOn, 1); });
  EXPECT_FALSE(alone.session->InMatch());
  other.With([] { EXPECT_EQ(gameOn, 0) << "at its menu, not in a match alone"; });
  EXPECT_FALSE(other.session->InMatch());
  EXPECT_NE(err.find("against the computer"), std::string::npos) << err;
  // Back at the menu, the plate starts the match on both.
  alone.With([] { Layer().input.Press(kKeyEscape); });
  ASSERT_TRUE(d.RunUntil([&] { return d.BothAtMenu(); }, 60, Idle));
  d.RunUntil([] { return false; }, 30, Idle);
  other.With([] { ClickCanvas(200.0f, 292.0f); });
  EXPECT_TRUE(d.RunUntil([&] { return d.BothInMatch(); }, 600, Idle));
}

INSTANTIATE_TEST_SUITE_P(Sides, NetAloneTest,
                         ::testing::Values(AloneCase{"JoinerAlone", false, false},
                                           AloneCase{"HostAlone", true, false},
                                           AloneCase{"JoinerAloneAsTheHostClicks", false, true},
                                           AloneCase{"HostAloneAsTheJoinerClicks", true, true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// A host whose partner has gone plays its attract match after 30 s alone; a
// new player joining brings it back to the menu, where the two can start one.
TEST(NetMenuTest, APlayerJoiningEndsTheAttractMode) {
  auto link = std::make_shared<HandTransport>();
  link->listens = true;
  GameCopy host(std::make_shared<Session>(Role::kHost, kCode, link));
  for (int i = 0; i < 1900 && host.With([] { return demoMode == 0; }); ++i) host.Pass(nullptr);
  ASSERT_TRUE(host.With([] { return demoMode != 0 && gameOn != 0; })) << "the attract mode started";
  link->inbox.push_back(platform::net::Encode(
      {.kind = platform::net::Message::Kind::kHello, .hello = {kCode}, .refuse = {}, .state = {}}));
  for (int i = 0; i < 3; ++i) host.Pass(nullptr);
  EXPECT_TRUE(host.session->Connected());
  host.With([] { EXPECT_EQ(gameOn, 0); });
}

}  // namespace
