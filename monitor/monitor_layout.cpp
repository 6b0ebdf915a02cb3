#include "monitor_layout.h"

#include <algorithm>

namespace lumivar::monitor {
namespace {

constexpr int kMargin = 10;
constexpr int kBottomMargin = 8;
constexpr int kStatusHeight = 24;
constexpr int kTilesTop = kMargin + kStatusHeight + 4;
constexpr int kLabelHeight = 16;
constexpr int kValueHeight = 22;
constexpr int kTileHeight = kLabelHeight + kValueHeight + 4;
constexpr int kTileGap = 6;
constexpr int kButtonHeight = kValueHeight + 6;
constexpr int kButtonRowHeight = kButtonHeight + 4;
constexpr int kGridGap = 2;
constexpr int kLegendGap = 6;
constexpr int kLegendHeight = 16;

// A tile's or a button's place: its column, its row and how many columns it spans.
struct Place {
  int column;
  int row;
  int span;
};

// One way of setting out the tiles and the buttons.
struct Arrangement {
  int columns;
  // The narrowest column at which every label and value keeps its room in its span.
  int narrowestColumn;
  int tileRows;
  std::array<Place, kTileCount> tiles; // in the order of the readouts, StartCode first
  std::array<Place, kButtonCount> buttons;
  // The buttons share the last row of tiles, beside its value line, or have a row of their
  // own below the tiles.
  bool buttonsBesideTiles;
};

// Eight columns, three rows, the buttons beside the last readouts: "Frames per second" and
// "Mark after break" fit one column.
constexpr Arrangement kWide{8,
                            118,
                            3,
                            {{{0, 0, 1},
                              {1, 0, 1},
                              {2, 0, 1},
                              {3, 0, 1},
                              {4, 0, 1},
                              {5, 0, 1},
                              {6, 0, 2},
                              {0, 1, 2},
                              {2, 1, 1},
                              {3, 1, 3},
                              {6, 1, 2},
                              {3, 2, 1},
                              {0, 2, 3}}},
                            {{{4, 2, 1}, {5, 2, 1}, {6, 2, 2}}},
                            true};

// Six columns, three rows and the buttons in a row below them: "Open, stale since unplugged"
// fits two columns.
constexpr Arrangement kNarrow{6,
                              125,
                              3,
                              {{{0, 0, 1},
                                {1, 0, 1},
                                {2, 0, 1},
                                {3, 0, 1},
                                {4, 0, 1},
                                {5, 0, 1},
                                {0, 1, 1},
                                {1, 1, 2},
                                {3, 1, 1},
                                {4, 1, 2},
                                {0, 2, 2},
                                {2, 2, 1},
                                {3, 2, 3}}},
                              {{{0, 3, 1}, {1, 3, 1}, {2, 3, 2}}},
                              false};

int TilesBottom(const Arrangement& arrangement) {
  return kTilesTop + arrangement.tileRows * kTileHeight +
         (arrangement.buttonsBesideTiles ? 0 : kButtonRowHeight);
}

// Client height around a grid of `gridHeight`.
int ClientHeightAround(const Arrangement& arrangement, int gridHeight) {
  return TilesBottom(arrangement) + kGridGap + gridHeight + kLegendGap + kLegendHeight +
         kBottomMargin;
}

const Arrangement& ArrangementFor(int contentWidth) {
  return contentWidth >= kWide.columns * kWide.narrowestColumn ? kWide : kNarrow;
}

Box Spanning(const Place& place, int columnWidth, int top, int height) {
  return {kMargin + place.column * columnWidth, top, place.span * columnWidth - kTileGap, height};
}

} // namespace

const int kNaturalClientWidth = kMargin + kNaturalGridWidth + kMargin;
const int kNaturalClientHeight = ClientHeightAround(kWide, kNaturalGridHeight);
const int kSmallestClientWidth = kMargin + kNarrow.columns * kNarrow.narrowestColumn + kMargin;
// At that width, as many columns of the smallest cells as fit, in as many rows as they need.
constexpr int kSmallestGridColumns = kNarrow.columns * kNarrow.narrowestColumn / kSmallestCellWidth;
const int kSmallestClientHeight =
    ClientHeightAround(kNarrow, (static_cast<int>(kSlotCount) + kSmallestGridColumns - 1) /
                                    kSmallestGridColumns * kSmallestCellHeight);

MonitorLayout LayOutMonitor(int clientWidth, int clientHeight) {
  const int contentWidth = std::max(clientWidth - 2 * kMargin, 0);
  const Arrangement& arrangement = ArrangementFor(contentWidth);
  const int columnWidth = contentWidth / arrangement.columns;
  MonitorLayout layout;
  layout.status = {kMargin, kMargin, contentWidth, kStatusHeight};
  for (std::size_t i = 0; i < kTileCount; ++i) {
    const Place& place = arrangement.tiles[i];
    const int top = kTilesTop + place.row * kTileHeight;
    layout.labels[i] = Spanning(place, columnWidth, top, kLabelHeight);
    layout.values[i] = Spanning(place, columnWidth, top + kLabelHeight, kValueHeight);
  }
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    const Place& place = arrangement.buttons[i];
    const int top = arrangement.buttonsBesideTiles
                        ? kTilesTop + place.row * kTileHeight + kLabelHeight - 4
                        : kTilesTop + place.row * kTileHeight;
    layout.buttons[i] = Spanning(place, columnWidth, top, kButtonHeight);
  }
  const int gridTop = TilesBottom(arrangement) + kGridGap;
  const int gridRoom = clientHeight - ClientHeightAround(arrangement, 0);
  layout.cells = FitSlotGrid(contentWidth, gridRoom);
  layout.grid = {kMargin, gridTop, layout.cells.Width(), layout.cells.Height()};
  layout.legend = {kMargin, layout.grid.Bottom() + kLegendGap, contentWidth, kLegendHeight};
  return layout;
}

} // namespace lumivar::monitor
