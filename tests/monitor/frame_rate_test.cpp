// Frames per second and the frame period from the frames the looks saw. How the readouts
// tell them while a sender sends, slows down and stops is in line_view_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "frame_rate.h"

namespace lumivar::monitor {
namespace {

using std::chrono::milliseconds;

constexpr std::uint64_t kMs = 1000000; // nanoseconds

VirtualInterfaceFrame Complete(std::uint64_t number, std::uint64_t breakStartNs,
                               std::uint64_t periodNs) {
  VirtualInterfaceFrame frame{};
  frame.number = number;
  frame.breakStartNs = breakStartNs;
  frame.periodNs = periodNs;
  frame.flags = VI_FRAME_COMPLETE;
  return frame;
}

const Moment kStart = Moment{} + milliseconds(60000);

TEST(MonitorFrameRate, NoneBeforeAFrameWasSeen) {
  FrameRate rate;
  EXPECT_FALSE(rate.Pace());
  rate.Add(kStart, Complete(7, 100 * kMs, 25 * kMs));
  EXPECT_TRUE(rate.Pace());
  rate.Restart();
  EXPECT_FALSE(rate.Pace()) << "a restart forgets every look";
}

TEST(MonitorFrameRate, OneFrameTellsItsOwnPeriod) {
  FrameRate rate;
  rate.Add(kStart, Complete(7, 100 * kMs, 25 * kMs));
  const std::optional<FramePace> pace = rate.Pace();
  ASSERT_TRUE(pace);
  EXPECT_DOUBLE_EQ(pace->perSecond, 40.0);
  EXPECT_EQ(pace->periodNs, 25 * kMs);
}

// Frames 10 to 13 last 20, 30, 20 and 30 ms: the looks saw only 10 and 13, and the four
// frames from the first one's break to the break after the last one lasted 100 ms.
TEST(MonitorFrameRate, AveragesEveryFrameBetweenTheOldestLookAndTheNewest) {
  FrameRate rate;
  rate.Add(kStart, Complete(10, 1000 * kMs, 20 * kMs));
  rate.Add(kStart + milliseconds(100), Complete(13, 1070 * kMs, 30 * kMs));
  const std::optional<FramePace> pace = rate.Pace();
  ASSERT_TRUE(pace);
  EXPECT_DOUBLE_EQ(pace->perSecond, 40.0);
  EXPECT_EQ(pace->periodNs, 25 * kMs);
}

struct NewCountCase {
  const char* name;
  std::uint64_t number;
  std::uint64_t breakStartNs;
};

void PrintTo(const NewCountCase& c, std::ostream* out) { *out << c.name; }

class MonitorFrameRateNewCount : public ::testing::TestWithParam<NewCountCase> {};

// After frames of 25 ms up to frame 100, a reset of the virtual interface: its first frame
// seen lasts 40 ms, and no mean reaches across the reset.
TEST_P(MonitorFrameRateNewCount, AFrameThatDoesNotFollowTheLastOneBeginsANewCount) {
  const NewCountCase& c = GetParam();
  FrameRate rate;
  rate.Add(kStart, Complete(96, 2400 * kMs, 25 * kMs));
  rate.Add(kStart + milliseconds(100), Complete(100, 2500 * kMs, 25 * kMs));
  rate.Add(kStart + milliseconds(200), Complete(c.number, c.breakStartNs, 40 * kMs));
  const std::optional<FramePace> pace = rate.Pace();
  ASSERT_TRUE(pace);
  EXPECT_DOUBLE_EQ(pace->perSecond, 25.0);
  EXPECT_EQ(pace->periodNs, 40 * kMs);
}

INSTANTIATE_TEST_SUITE_P(
    Resets, MonitorFrameRateNewCount,
    ::testing::Values(NewCountCase{"LowerNumber", 3, 2600 * kMs},
                      NewCountCase{"SameNumberAnotherBreak", 100, 2600 * kMs},
                      NewCountCase{"HigherNumberEarlierBreak", 104, 100 * kMs}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MonitorFrameRate, BreaksAtOneMomentTellNoRate) {
  FrameRate rate;
  rate.Add(kStart, Complete(5, 100 * kMs, 0));
  EXPECT_FALSE(rate.Pace());
}

} // namespace
} // namespace lumivar::monitor
