#include "slot_grid_layout.h"

namespace lumivar::monitor {

CellBox CellOf(std::size_t index) {
  const int column = static_cast<int>(index % kGridColumns);
  const int row = static_cast<int>(index / kGridColumns);
  return {column * kCellWidth, row * kCellHeight, (column + 1) * kCellWidth,
          (row + 1) * kCellHeight};
}

std::optional<std::size_t> SlotAt(int x, int y) {
  // Negative points must be turned away before dividing: -5 / 30 is 0, a valid column.
  if (x < 0 || y < 0 || x >= kGridWidth || y >= kGridHeight) {
    return std::nullopt;
  }
  // Point (65, 40) is row 1, column 2: slot 34.
  return static_cast<std::size_t>(y / kCellHeight * kGridColumns + x / kCellWidth);
}

} // namespace lumivar::monitor
