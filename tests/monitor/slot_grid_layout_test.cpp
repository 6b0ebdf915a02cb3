// Where the slots sit in the grid at the sizes the window gives it, and which slot a click
// lands on.
#include <gtest/gtest.h>

#include <string>

#include "slot_changes.h"
#include "slot_grid_layout.h"

namespace lumivar::monitor {
namespace {

struct FitCase {
  const char* name;
  int width;
  int height;
  SlotGridLayout expected;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class MonitorSlotGridFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(MonitorSlotGridFit, FillsTheSpaceWithTheLargestReadableCells) {
  const FitCase& c = GetParam();
  const SlotGridLayout layout = FitSlotGrid(c.width, c.height);
  EXPECT_EQ(layout.columns, c.expected.columns);
  EXPECT_EQ(layout.cellWidth, c.expected.cellWidth);
  EXPECT_EQ(layout.cellHeight, c.expected.cellHeight);
  EXPECT_LE(layout.Width(), c.width);
  EXPECT_LE(layout.Height(), c.height);
  EXPECT_GE(layout.columns * layout.Rows(), static_cast<int>(kSlotCount));
  EXPECT_TRUE(FitSlotGrid(layout.Width(), layout.Height()) == layout)
      << "the grid, as large as its cells, is laid out otherwise";
}

// The areas the window's grid has: at its natural size, beside the tester on screens of
// 1280 x 800 and 1366 x 768, at its smallest, and in shapes a person may drag it to.
INSTANTIATE_TEST_SUITE_P(Areas, MonitorSlotGridFit,
                         ::testing::Values(FitCase{"Natural", 960, 512, {32, 30, 32}},
                                           FitCase{"Beside1280x800", 762, 547, {27, 28, 28}},
                                           FitCase{"Beside1366x768", 848, 515, {31, 27, 30}},
                                           FitCase{"Smallest", 750, 475, {27, 27, 25}},
                                           FitCase{"LargerThanNatural", 1404, 866, {29, 48, 48}},
                                           FitCase{"WideAndLow", 1800, 300, {57, 31, 33}},
                                           FitCase{"NarrowAndTall", 400, 1600, {12, 33, 37}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MonitorSlotGridLayout, ChannelsRunAlongTheRowsFromTheTopLeft) {
  const SlotGridLayout natural;
  EXPECT_EQ(SlotAt(natural, 0, 0), 0u);
  EXPECT_EQ(SlotAt(natural, natural.Width() - 1, 0), 31u);
  EXPECT_EQ(SlotAt(natural, 0, kNaturalCellHeight), 32u);
  EXPECT_EQ(SlotAt(natural, natural.Width() - 1, natural.Height() - 1), 511u);
  const SlotGridLayout smallest{27, 27, 25};
  EXPECT_EQ(SlotAt(smallest, 0, 25), 27u);
}

TEST(MonitorSlotGridLayout, EveryPointOfACellLandsOnItsSlot) {
  for (const SlotGridLayout& layout :
       {SlotGridLayout{}, SlotGridLayout{27, 27, 25}, SlotGridLayout{31, 27, 30}}) {
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
      const CellBox cell = CellOf(layout, slot);
      ASSERT_EQ(SlotAt(layout, cell.left, cell.top), slot) << layout.columns << " columns";
      ASSERT_EQ(SlotAt(layout, cell.right - 1, cell.bottom - 1), slot) << layout.columns;
    }
  }
}

TEST(MonitorSlotGridLayout, OutsideTheGridOrBeyondTheLastChannelIsNoSlot) {
  const SlotGridLayout natural;
  EXPECT_FALSE(SlotAt(natural, -1, 0));
  EXPECT_FALSE(SlotAt(natural, 0, -1));
  EXPECT_FALSE(SlotAt(natural, natural.Width(), 0));
  EXPECT_FALSE(SlotAt(natural, 0, natural.Height()));
  // 27 columns leave the last of 19 rows with 26 cells: the 27th is no channel's.
  const SlotGridLayout smallest{27, 27, 25};
  const CellBox last = CellOf(smallest, 511);
  EXPECT_FALSE(SlotAt(smallest, last.right, last.top));
}

} // namespace
} // namespace lumivar::monitor
