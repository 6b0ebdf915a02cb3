// Where the 512 slots sit in the window's grid: channel 1 at the top left, along the rows, as
// many to a row as give the largest cells in the space the grid has. At its natural size the
// grid has 16 rows of 32. Painting and clicking both go through here, so a click lands on the
// cell drawn there.
#ifndef LUMIVAR_MONITOR_SLOT_GRID_LAYOUT_H
#define LUMIVAR_MONITOR_SLOT_GRID_LAYOUT_H

#include <cstddef>
#include <optional>

namespace lumivar::monitor {

// Room for the channel number above the level, both readable at the system's usual fonts.
constexpr int kNaturalCellWidth = 30;
constexpr int kNaturalCellHeight = 32;
constexpr int kNaturalColumns = 32;
constexpr int kNaturalGridWidth = kNaturalColumns * kNaturalCellWidth;
constexpr int kNaturalGridHeight = 16 * kNaturalCellHeight;
// The smallest cell that still shows its channel number above a level of 0 to 255 in fonts
// people read, with room at both sides; the window never makes the grid's cells smaller.
constexpr int kSmallestCellWidth = 27;
constexpr int kSmallestCellHeight = 25;
// The column counts the grid chooses among.
constexpr int kFewestColumns = 8;
constexpr int kMostColumns = 64;

struct SlotGridLayout {
  int columns = kNaturalColumns;
  int cellWidth = kNaturalCellWidth;
  int cellHeight = kNaturalCellHeight;

  int Rows() const;
  int Width() const { return columns * cellWidth; }
  int Height() const { return Rows() * cellHeight; }
  bool Readable() const {
    return cellWidth >= kSmallestCellWidth && cellHeight >= kSmallestCellHeight;
  }
};

bool operator==(const SlotGridLayout& left, const SlotGridLayout& right);

// The layout that fills `width` by `height` pixels with the largest cells: of the column
// counts, one whose cells are readable if any is, and of those the one whose cells, set
// against the natural cell, fall least short of it on their shorter side; the fewest columns
// of those that do equally well. The grid it gives, as wide and high as its cells, is laid
// out the same way again.
SlotGridLayout FitSlotGrid(int width, int height);

struct CellBox {
  int left;
  int top;
  int right; // exclusive
  int bottom;
};

// The cell of slot `index` (0-based), in the grid's own pixels.
CellBox CellOf(const SlotGridLayout& layout, std::size_t index);
// The slot whose cell holds the point, if any.
std::optional<std::size_t> SlotAt(const SlotGridLayout& layout, int x, int y);

} // namespace lumivar::monitor

#endif
