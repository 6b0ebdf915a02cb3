// Which slots light up as changed, and for how long.
#include <gtest/gtest.h>

#include <chrono>

#include "slot_changes.h"

namespace lumivar::monitor {
namespace {

using std::chrono::milliseconds;

// Checks when a slot's highlight starts, fades and is forgotten. Levels are fed in through
// Observe, and Highlight is then asked for a slot's brightness from 0.0 to 1.0. Each call gets its
// moment as an argument, so the tests need no sleeping.
SlotLevels AllAt(std::uint8_t level) {
  SlotLevels levels;
  levels.fill(level);
  return levels;
}

class MonitorSlotChanges : public ::testing::Test {
protected:
  const Moment start = Moment{} + milliseconds(10000);
  SlotChanges changes;
};

TEST_F(MonitorSlotChanges, TheFirstLevelsSeenAreNoChange) {
  changes.Observe(AllAt(200), start);
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    ASSERT_EQ(changes.Highlight(slot, start), 0.0) << "slot " << slot;
  }
}

TEST_F(MonitorSlotChanges, AChangedSlotLightsUpAndFadesOverTheHighlightTime) {
  changes.Observe(AllAt(0), start);
  SlotLevels next = AllAt(0);
  next[7] = 255;
  // The change is seen 100 ms after the first look, so the fade must count from this moment and
  // not from the start.
  changes.Observe(next, start + milliseconds(100));
  EXPECT_EQ(changes.Highlight(7, start + milliseconds(100)), 1.0);
  EXPECT_NEAR(changes.Highlight(7, start + milliseconds(100) + kHighlightTime / 2), 0.5, 1e-9);
  EXPECT_EQ(changes.Highlight(7, start + milliseconds(100) + kHighlightTime), 0.0);
  EXPECT_EQ(changes.Highlight(6, start + milliseconds(100)), 0.0);
  EXPECT_EQ(changes.Highlight(8, start + milliseconds(100)), 0.0);
}

// An empty level means the slot is not in the frame, which differs from a level of 0.
TEST_F(MonitorSlotChanges, ASlotThatComesIntoOrLeavesTheFrameIsAChange) {
  SlotLevels shortFrame = AllAt(9);
  shortFrame[511] = std::nullopt;
  changes.Observe(shortFrame, start);
  SlotLevels longer = AllAt(9);
  longer[0] = std::nullopt;
  changes.Observe(longer, start);
  EXPECT_EQ(changes.Highlight(511, start), 1.0) << "came into the frame";
  EXPECT_EQ(changes.Highlight(0, start), 1.0) << "left the frame";
}

TEST_F(MonitorSlotChanges, RestartForgetsTheLevelsAndTheLights) {
  changes.Observe(AllAt(0), start);
  // Lights every slot, so that Restart has lights to clear.
  changes.Observe(AllAt(1), start);
  changes.Restart();
  EXPECT_EQ(changes.Highlight(3, start), 0.0);
  // Had the old levels survived, going from 1 to 50 would light slot 3.
  changes.Observe(AllAt(50), start);
  EXPECT_EQ(changes.Highlight(3, start), 0.0) << "a new beginning, not a change";
}

} // namespace
} // namespace lumivar::monitor
