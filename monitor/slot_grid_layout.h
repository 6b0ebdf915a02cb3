// Where the 512 slots sit in the window's grid: 32 to a row, 16 rows, channel 1 at the top
// left. Painting and clicking both go through here, so a click lands on the cell drawn there.
#ifndef LUMIVAR_MONITOR_SLOT_GRID_LAYOUT_H
#define LUMIVAR_MONITOR_SLOT_GRID_LAYOUT_H

#include <cstddef>
#include <optional>

namespace lumivar::monitor {

constexpr int kGridColumns = 32;
constexpr int kGridRows = 16;
// Room for the channel number above the level, both readable at the system's usual fonts.
constexpr int kCellWidth = 30;
constexpr int kCellHeight = 32;
constexpr int kGridWidth = kGridColumns * kCellWidth;
constexpr int kGridHeight = kGridRows * kCellHeight;

struct CellBox {
  int left;
  int top;
  int right; // exclusive
  int bottom;
};

// The cell of slot `index` (0-based), in the grid's own pixels.
CellBox CellOf(std::size_t index);
// The slot whose cell holds the point, if any.
std::optional<std::size_t> SlotAt(int x, int y);

} // namespace lumivar::monitor

#endif
