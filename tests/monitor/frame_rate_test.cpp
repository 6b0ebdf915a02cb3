// Frames per second from the frame counter over the monitor's clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "frame_rate.h"

namespace lumivar::monitor {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLookInterval{100};

// Looks every 100 ms for `span`, at a counter that runs at `perSecond` from `frames` at `from`;
// returns the moment after the last look.
Moment LookAtSteadyRate(FrameRate& rate, Moment from, std::uint64_t frames, double perSecond,
                        milliseconds span) {
  for (milliseconds t{0}; t < span; t += kLookInterval) {
    const auto counted =
        frames + static_cast<std::uint64_t>(perSecond * std::chrono::duration<double>(t).count());
    rate.Add(from + t, counted);
  }
  return from + span;
}

TEST(MonitorFrameRate, NoneUntilTwoLooksLieApart) {
  FrameRate rate;
  EXPECT_FALSE(rate.PerSecond());
  rate.Add(Moment{} + milliseconds(500), 10);
  EXPECT_FALSE(rate.PerSecond());
  rate.Add(Moment{} + milliseconds(500), 12);
  EXPECT_FALSE(rate.PerSecond()) << "no time between the looks";
  rate.Add(Moment{} + milliseconds(600), 14);
  ASSERT_TRUE(rate.PerSecond());
  EXPECT_DOUBLE_EQ(*rate.PerSecond(), 40.0);
}

TEST(MonitorFrameRate, SteadySendingReadsItsRate) {
  FrameRate rate;
  LookAtSteadyRate(rate, Moment{}, 0, 44.1, milliseconds(3000));
  ASSERT_TRUE(rate.PerSecond());
  EXPECT_NEAR(*rate.PerSecond(), 44.1, 1.5);
}

TEST(MonitorFrameRate, FollowsAChangedRateWithinAWindow) {
  FrameRate rate;
  const Moment changed = LookAtSteadyRate(rate, Moment{}, 0, 40, milliseconds(3000));
  LookAtSteadyRate(rate, changed, 120, 10, kFrameRateWindow + 2 * kLookInterval);
  ASSERT_TRUE(rate.PerSecond());
  EXPECT_NEAR(*rate.PerSecond(), 10, 1.5);
}

TEST(MonitorFrameRate, FallsToZeroOnceTheSenderStops) {
  FrameRate rate;
  const Moment stopped = LookAtSteadyRate(rate, Moment{}, 0, 40, milliseconds(2000));
  LookAtSteadyRate(rate, stopped, 80, 0, kFrameRateWindow + 2 * kLookInterval);
  ASSERT_TRUE(rate.PerSecond());
  EXPECT_EQ(*rate.PerSecond(), 0.0);
}

TEST(MonitorFrameRate, ACounterThatWentBackBeginsANewCount) {
  FrameRate rate;
  const Moment reset = LookAtSteadyRate(rate, Moment{}, 1000, 40, milliseconds(1000));
  rate.Add(reset, 3);
  EXPECT_FALSE(rate.PerSecond()) << "not a rate across the reset";
  rate.Add(reset + milliseconds(500), 23);
  ASSERT_TRUE(rate.PerSecond());
  EXPECT_DOUBLE_EQ(*rate.PerSecond(), 40.0);
}

TEST(MonitorFrameRate, RestartForgetsEveryLook) {
  FrameRate rate;
  LookAtSteadyRate(rate, Moment{}, 0, 40, milliseconds(1000));
  rate.Restart();
  EXPECT_FALSE(rate.PerSecond());
}

} // namespace
} // namespace lumivar::monitor
