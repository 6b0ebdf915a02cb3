// Where the monitor's window puts everything in a client area of a given size: the status line
// at the top, the readouts' tiles (a label above a value) and the buttons in columns below it,
// the slot grid in the rest, as large as its cells come out, and the grid's legend under it. A
// wide window sets the tiles in eight columns and three rows with the buttons beside the last
// tiles, a narrower one in six columns and three rows with the buttons in a row below them, so
// that every label and value keeps its room.
#ifndef LUMIVAR_MONITOR_MONITOR_LAYOUT_H
#define LUMIVAR_MONITOR_MONITOR_LAYOUT_H

#include <array>
#include <cstddef>

#include "line_view.h"
#include "slot_grid_layout.h"

namespace lumivar::monitor {

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int Right() const { return left + width; } // exclusive
  int Bottom() const { return top + height; }
};

// Every readout but Watch, which the status line shows, is a tile; tile i shows readout i + 1.
constexpr std::size_t kTileCount = kReadoutCount - 1;
constexpr std::size_t TileOf(Readout readout) { return static_cast<std::size_t>(readout) - 1; }
// Unplug, Plug back, Fail next writes.
constexpr std::size_t kButtonCount = 3;

struct MonitorLayout {
  Box status;
  std::array<Box, kTileCount> labels;
  std::array<Box, kTileCount> values;
  std::array<Box, kButtonCount> buttons;
  Box grid; // as large as its cells
  SlotGridLayout cells;
  Box legend;
};

// The size the window opens at: the grid at its natural size.
extern const int kNaturalClientWidth;
extern const int kNaturalClientHeight;
// The smallest size the window takes, at which the narrow layout's tiles and the grid's
// cells are still readable.
extern const int kSmallestClientWidth;
extern const int kSmallestClientHeight;

MonitorLayout LayOutMonitor(int clientWidth, int clientHeight);

} // namespace lumivar::monitor

#endif
