/*
 * Checks a finished HostRun against what a good run leaves behind, reporting through gtest; a
 * failed ASSERT leaves only the function it is in, so the calling test goes on.
 */
#include "watched_host_expectations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expected_boxes.h"

namespace lumivar::tests {

void ExpectAnOpenAndAClose(const HostRun& run, const std::vector<std::string>& between) {
  ASSERT_TRUE(run.started) << "the process did not start";
  EXPECT_TRUE(run.ended) << Describe(run);
  EXPECT_EQ(run.exitCode, 0u) << Describe(run);
  // With `between` empty exactly three boxes are expected; each entry adds one, between the ready
  // box and the closed box.
  std::vector<std::string> boxes = {expected::kBanner, expected::kReady};
  boxes.insert(boxes.end(), between.begin(), between.end());
  boxes.push_back(expected::kClosed);
  EXPECT_EQ(BoxTexts(run), boxes);
  for (const auto& box : run.boxes) {
    EXPECT_EQ(box.outcome, boxrobot::Outcome::Answered) << box;
  }
  // Fatal, since the counters below are read through this optional.
  ASSERT_TRUE(run.last.has_value()) << "the process published no line";
  EXPECT_EQ(run.last->counters.openHandle, 0u) << "the device is still open";
  EXPECT_EQ(run.last->counters.callsOnHandleNotOpen, 0u);
  EXPECT_EQ(run.last->counters.overlappingCalls, 0u);
}

void ExpectTheLastFrameBeforeTheCloseToCarry(const HostRun& run, int channelOne, int channelTwo) {
  const std::optional<VirtualInterfaceFrame> last = LastFrameBeforeTheClose(run);
  ASSERT_TRUE(last.has_value()) << "no complete frame on the line; " << Describe(run);
  // Copies slots[0] and slots[1] as ints, to compare with channelOne and channelTwo.
  EXPECT_THAT(std::vector<int>(last->slots, last->slots + 2),
              ::testing::ElementsAre(channelOne, channelTwo))
      << "channels 1 and 2 of the last frame before the close, frame " << last->number;
}

} // namespace lumivar::tests
