// The frame timer: deadlines from the start and the tick number, one return
// however many ticks a long frame missed.
#include <gtest/gtest.h>

#include "platform/layer/timer.h"
#include "platform/platform.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

constexpr int64_t kTick = 16666667;  // ns, rounded up

TEST_F(GameTest, WaitReturnsAtEachTickWithoutDrift) {
  auto t = CreateTimer(60.0);
  const int64_t start = be().NowNs();
  EXPECT_EQ(WaitTimer(t), 1);  // tick 0 arrives with the timer: no wait
  EXPECT_EQ(be().NowNs(), start);
  for (int i = 1; i <= 600; ++i) {
    EXPECT_EQ(WaitTimer(t), 1);
    EXPECT_LE(be().NowNs() - start - i * 1000000000LL / 60, 1) << i;
  }
  EXPECT_EQ(TimerTicks(t), 600);
}

TEST_F(GameTest, LongFrameGivesOneReturnNotCatchUp) {
  auto t = CreateTimer(60.0);
  WaitTimer(t);
  be().AdvanceClock(10 * kTick);  // a frame that took ten ticks
  EXPECT_GE(WaitTimer(t), 9);     // returns at once, once
  const int64_t before = be().NowNs();
  EXPECT_EQ(WaitTimer(t), 1);  // then waits for a fresh tick
  EXPECT_GT(be().NowNs(), before);
}

TEST_F(GameTest, RandomNumbersStayInTheirRanges) {
  bool sawLo = false, sawHi = false;
  for (int i = 0; i < 20000; ++i) {
    const int r = Rand(360, 1);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 360);
    sawLo |= r == 1;
    sawHi |= r == 360;
    const double d = Rnd(24, 32);
    ASSERT_GE(d, 24.0);
    ASSERT_LT(d, 32.0);
  }
  EXPECT_TRUE(sawLo && sawHi);
  SeedRnd(7);
  const int a = Rand(0, 1000000);
  SeedRnd(7);
  EXPECT_EQ(Rand(0, 1000000), a);
}

}  // namespace
