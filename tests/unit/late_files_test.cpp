// Files that come after start-up (the browser page fetches its music beside the
// program): the table's arriving state, sounds that wait for their bytes, and
// channels that hold a sound until its samples are there.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/resources.h"
#include "platform/platform.h"
#include "platform/sound/pending_starts.h"
#include "platform/sound/sound.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

std::vector<unsigned char> BytesOf(std::string_view builtIn) {
  const Resource* r = FindResource(builtIn);
  return {r->data, r->data + r->length};
}

bool BecomesReady(const SoundPtr& sound) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!sound->Ready() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return sound->Ready();
}

TEST_F(GameTest, ExpectedFileIsArrivingUntilDeliveredAndStandsInForTheBuiltInOne) {
  ExpectResource("music.ogg");
  const Resource* waiting = FindResource("music.ogg");
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(waiting->arriving);
  EXPECT_FALSE(OpenStream("embed::music.ogg"));
  EXPECT_EQ(LoadSound("embed::music.ogg"), nullptr);

  const std::vector<unsigned char> bytes = BytesOf("shoot.ogg");
  DeliverResource("music.ogg", bytes);
  const Resource* came = FindResource("music.ogg");
  ASSERT_NE(came, nullptr);
  EXPECT_FALSE(came->arriving);
  EXPECT_EQ(std::vector<unsigned char>(came->data, came->data + came->length), bytes);
  auto stream = OpenStream("embed::music.ogg");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(), bytes.size());

  ExpectResource("music.ogg");  // a delivery that came first stays
  EXPECT_FALSE(FindResource("music.ogg")->arriving);
}

TEST_F(GameTest, FileGivenUpMeansTheBuiltInEntryAgainOrNothing) {
  ExpectResource("music.ogg");
  ExpectResource("never.ogg");
  GiveUpResource("music.ogg");
  GiveUpResource("never.ogg");
  const Resource* builtIn = FindResource("music.ogg");
  ASSERT_NE(builtIn, nullptr);
  EXPECT_FALSE(builtIn->arriving);
  EXPECT_GT(builtIn->length, 0);
  EXPECT_EQ(FindResource("never.ogg"), nullptr);
}

TEST_F(GameTest, WaitersHearOnceWhenTheFileSettles) {
  struct Case {
    const char* name;
    void (*settle)();
    bool cameWithBytes;
  };
  const Case cases[] = {
      {"delivered",
       [] {
         DeliverResource("late.ogg", {1, 2, 3});
       },
       true},
      {"given up", [] { GiveUpResource("late.ogg"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearResources();
    ExpectResource("late.ogg");
    int heard = 0;
    const Resource* seen = nullptr;
    WhenResourceSettles("late.ogg", [&](const Resource* r) {
      ++heard;
      seen = r;
    });
    EXPECT_EQ(heard, 0);
    c.settle();
    c.settle();  // a second delivery or giving up tells nobody again
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(seen != nullptr, c.cameWithBytes);
    if (seen != nullptr) {
      EXPECT_EQ(seen->length, 3);
    }
  }
  int heard = 0;
  WhenResourceSettles("nothing.ogg", [&](const Resource* r) { heard += r == nullptr ? 1 : 100; });
  EXPECT_EQ(heard, 1);  // not arriving: at once
}

TEST_F(GameTest, BackgroundSoundDecodesOnceItsBytesHaveCome) {
  ExpectResource("late.ogg");
  auto late = LoadSoundInBackground(EmbeddedUrl("late.ogg"), 1);
  ASSERT_TRUE(late);
  StartBackgroundDecoding();
  EXPECT_TRUE(late->Arriving());
  EXPECT_FALSE(late->Ready());
  // Asked for while its bytes are on their way, it has none, and does not wait.
  EXPECT_EQ(late->Samples().channels, 0);
  EXPECT_FALSE(late->Ready());

  DeliverResource("late.ogg", BytesOf("shoot.ogg"));
  EXPECT_FALSE(late->Arriving());
  ASSERT_TRUE(BecomesReady(late));
  EXPECT_EQ(late->Samples().samples, LoadSound(EmbeddedUrl("shoot.ogg"))->Samples().samples);
  EXPECT_TRUE(late->Loops());
}

TEST_F(GameTest, BackgroundSoundWhoseFileNeverComesIsReadyWithNoSamples) {
  ExpectResource("never.ogg");
  auto never = LoadSoundInBackground(EmbeddedUrl("never.ogg"));
  ASSERT_TRUE(never);
  StartBackgroundDecoding();
  GiveUpResource("never.ogg");
  ASSERT_TRUE(BecomesReady(never));
  EXPECT_EQ(never->Samples().channels, 0);
  EXPECT_EQ(never->Seconds(), 0.0);
}

TEST_F(GameTest, SoundReleasedWhileItsFileArrivesBlocksNothing) {
  ExpectResource("late.ogg");
  LoadSoundInBackground(EmbeddedUrl("late.ogg")).reset();  // its worker still waits for the bytes
  DeliverResource("late.ogg", BytesOf("shoot.ogg"));       // and nobody is there to take them
  SUCCEED();
}

TEST_F(GameTest, HeldSoundStartsOnceReadyAndALaterPlayOrDropReplacesIt) {
  StartBackgroundDecoding();
  ExpectResource("late.ogg");
  auto late = LoadSoundInBackground(EmbeddedUrl("late.ogg"), 1);
  auto shoot = LoadSound(EmbeddedUrl("shoot.ogg"));
  std::vector<std::pair<int, std::string>> started;
  const auto start = [&](int channel, const SoundPtr& s) {
    started.emplace_back(channel, s->Name());
  };

  PendingStarts pending;
  pending.Hold(0, late);
  pending.Hold(3, late);
  pending.Hold(3, shoot);  // a second play on a channel replaces the first
  EXPECT_TRUE(pending.Holds(0));
  pending.StartReady(start);
  EXPECT_EQ(started, (std::vector<std::pair<int, std::string>>{{3, "shoot.ogg"}}));
  EXPECT_FALSE(pending.Holds(3));
  EXPECT_TRUE(pending.Holds(0));  // its bytes have not come: it waits, and counts

  pending.Hold(5, late);
  pending.Drop(5);  // halted before its samples came
  DeliverResource("late.ogg", BytesOf("shoot.ogg"));
  ASSERT_TRUE(BecomesReady(late));
  started.clear();
  pending.StartReady(start);
  pending.StartReady(start);
  EXPECT_EQ(started, (std::vector<std::pair<int, std::string>>{{0, "late.ogg"}}));
  EXPECT_TRUE(pending.Empty());
}

}  // namespace
