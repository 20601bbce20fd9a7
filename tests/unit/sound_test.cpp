// Sounds decoded on a worker: the samples are the same as a direct decode, the
// first use waits for them, the worker starts once the first frame is shown,
// and a sound released before its decode ran blocks nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "platform/sound/sound.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

TEST_F(GameTest, BackgroundDecodeGivesTheSameSamplesWhenWanted) {
  auto direct = LoadSound(EmbeddedUrl("shoot.ogg"));
  auto later = LoadSoundInBackground(EmbeddedUrl("shoot.ogg"));
  ASSERT_TRUE(direct && later);
  // No frame has been shown, so the worker has not begun: wanting the samples
  // must start it rather than wait for ever.
  EXPECT_EQ(later->Samples().samples, direct->Samples().samples);
  EXPECT_TRUE(later->Ready());
  EXPECT_EQ(later->Name(), "shoot.ogg");
}

TEST_F(GameTest, SoundReleasedBeforeItsDecodeBlocksNothing) {
  for (int i = 0; i < 20; ++i) {
    auto s = LoadSoundInBackground(EmbeddedUrl("music.ogg"), 1);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->Loops());
  }  // each is released here, before any frame let its decode start
  StartBackgroundDecoding();
  SUCCEED();
}

TEST_F(GameTest, BackgroundDecodeBeginsOnceTheFirstFrameIsShown) {
  auto later = LoadSoundInBackground(EmbeddedUrl("shoot.ogg"));
  ASSERT_TRUE(later);
  Cls();
  Flip();
  // Nobody asks for the samples: only the first frame can have let the worker go.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!later->Ready() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(later->Ready());
}

TEST_F(GameTest, UnknownSoundNameGivesNoSound) {
  EXPECT_EQ(LoadSoundInBackground(EmbeddedUrl("nothing.ogg")), nullptr);
}

}  // namespace
