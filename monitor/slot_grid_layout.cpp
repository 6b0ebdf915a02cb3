#include "slot_grid_layout.h"

#include <algorithm>

#include "slot_changes.h"

namespace lumivar::monitor {
namespace {

// How large a cell is, set against the natural one, on its shorter side: its width over the
// natural width or its height over the natural height, whichever is less, both multiplied by
// the natural width and height so that the comparison stays in whole numbers.
int Size(const SlotGridLayout& layout) {
  return std::min(layout.cellWidth * kNaturalCellHeight, layout.cellHeight * kNaturalCellWidth);
}

// A readable layout before any that is not, then the larger cells.
bool Better(const SlotGridLayout& candidate, const SlotGridLayout& than) {
  if (candidate.Readable() != than.Readable()) {
    return candidate.Readable();
  }
  return Size(candidate) > Size(than);
}

int RowsFor(int columns) { return (static_cast<int>(kSlotCount) + columns - 1) / columns; }

} // namespace

int SlotGridLayout::Rows() const { return RowsFor(columns); }

bool operator==(const SlotGridLayout& left, const SlotGridLayout& right) {
  return left.columns == right.columns && left.cellWidth == right.cellWidth &&
         left.cellHeight == right.cellHeight;
}

SlotGridLayout FitSlotGrid(int width, int height) {
  SlotGridLayout best{kFewestColumns, 0, 0};
  for (int columns = kFewestColumns; columns <= kMostColumns; ++columns) {
    const SlotGridLayout fit{columns, std::max(width, 0) / columns,
                             std::max(height, 0) / RowsFor(columns)};
    if (Better(fit, best)) {
      best = fit;
    }
  }
  return best;
}

CellBox CellOf(const SlotGridLayout& layout, std::size_t index) {
  const int column = static_cast<int>(index) % layout.columns;
  const int row = static_cast<int>(index) / layout.columns;
  return {column * layout.cellWidth, row * layout.cellHeight, (column + 1) * layout.cellWidth,
          (row + 1) * layout.cellHeight};
}

std::optional<std::size_t> SlotAt(const SlotGridLayout& layout, int x, int y) {
  if (x < 0 || y < 0 || x >= layout.Width() || y >= layout.Height() || layout.cellWidth <= 0 ||
      layout.cellHeight <= 0) {
    return std::nullopt;
  }
  const auto slot =
      static_cast<std::size_t>(y / layout.cellHeight) * static_cast<std::size_t>(layout.columns) +
      static_cast<std::size_t>(x / layout.cellWidth);
  if (slot >= kSlotCount) {
    return std::nullopt; // the last row's cells beyond channel 512
  }
  return slot;
}

} // namespace lumivar::monitor
