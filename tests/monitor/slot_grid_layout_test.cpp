// Where the slots sit in the grid, and which slot a click lands on.
#include <gtest/gtest.h>

#include "slot_changes.h"
#include "slot_grid_layout.h"

namespace lumivar::monitor {
namespace {

TEST(MonitorSlotGridLayout, ChannelsRunAlongTheRowsFromTheTopLeft) {
  EXPECT_EQ(SlotAt(0, 0), 0u);
  EXPECT_EQ(SlotAt(kGridWidth - 1, 0), 31u);
  EXPECT_EQ(SlotAt(0, kCellHeight), 32u);
  EXPECT_EQ(SlotAt(kGridWidth - 1, kGridHeight - 1), 511u);
}

TEST(MonitorSlotGridLayout, EveryPointOfACellLandsOnItsSlot) {
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const CellBox cell = CellOf(slot);
    ASSERT_EQ(SlotAt(cell.left, cell.top), slot);
    ASSERT_EQ(SlotAt(cell.right - 1, cell.bottom - 1), slot);
  }
}

TEST(MonitorSlotGridLayout, OutsideTheGridIsNoSlot) {
  EXPECT_FALSE(SlotAt(-1, 0));
  EXPECT_FALSE(SlotAt(0, -1));
  EXPECT_FALSE(SlotAt(kGridWidth, 0));
  EXPECT_FALSE(SlotAt(0, kGridHeight));
}

} // namespace
} // namespace lumivar::monitor
