// A quarter of the datagrams lost at random, each way, for hours: the link
// never falls silent for the 4 s after which a side gives up on the other. The
// host plays on turn throughout and the joiner watches; the clock is the test's.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "net/session.h"
#include "tests/support/memory_link.h"
#include "tests/support/session_clock.h"

using namespace platform::net;

namespace {

TEST(SilenceTest, AQuarterLostAtRandomNeverTripsTheSilenceRule) {
  constexpr int64_t kHours = 2;
  MemoryLink link({.loss = 0.25, .duplicate = 0.0, .minDelay = 1, .maxDelay = 2}, 2024);
  Session host(Role::kHost, "K7QX2M", link.End(0), [] { return 7u; });
  Session joiner(Role::kJoiner, "K7QX2M", link.End(1));
  int64_t now = 0;
  const auto step = [&] {
    now += kFrameNs;
    host.Service(now);
    joiner.Service(now);
    link.Step();
  };
  while (!host.Connected() || !joiner.Connected()) step();
  host.RequestMatch();
  ASSERT_TRUE(host.TakeMatchStart());
  while (!joiner.TakeMatchStart()) step();
  const int64_t frames = kHours * 3600 * 60;
  for (int64_t f = 0; f < frames; ++f) {
    InputRecord local{.x = static_cast<float>(f % 400),
                      .y = 10.0f,
                      .mouseHits = 0,
                      .spaceHits = 0,
                      .mouseDown = false,
                      .viewAtRest = true,
                      .keysDown = 0};
    InputRecord use;
    host.Service(now);
    ASSERT_EQ(host.BeginFrame(true, local, use), Session::Step::kRun);
    host.Service(now);
    host.EndFrame(true, std::nullopt);
    // The spectator runs what it holds, as the game does, one frame or two a pass.
    joiner.Service(now);
    for (int i = 0; i < 2 && joiner.BeginFrame(false, {}, use) == Session::Step::kRun; ++i)
      joiner.EndFrame(true, std::nullopt);
    link.Step();
    now += kFrameNs;
    if (!host.Connected() || !joiner.Connected()) {
      std::string why;
      for (const std::string& n : host.TakeNotices()) why += "host: " + n + "\n";
      for (const std::string& n : joiner.TakeNotices()) why += "joiner: " + n + "\n";
      FAIL() << "link given up after " << f << " frames\n" << why;
    }
  }
  EXPECT_TRUE(host.InMatch());
  EXPECT_TRUE(joiner.InMatch());
}

}  // namespace
