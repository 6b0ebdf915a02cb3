// The grid of the 512 slots, a child window of the monitor: each cell shows its channel
// number and level, with a bar as high as the level; lately changed slots glow and fade,
// slots the frame did not carry stay dark, the followed channel is framed, and the bars of a
// line that has ended turn grey. It is drawn into a bitmap and copied to the screen in one go,
// so it never flickers. Its legend, another child window, says what each colour means.
#ifndef LUMIVAR_MONITOR_SLOT_GRID_WIN32_H
#define LUMIVAR_MONITOR_SLOT_GRID_WIN32_H

#include <windows.h>

#include <cstddef>
#include <functional>

#include "line_view.h"
#include "monitor_layout.h"
#include "object_window_win32.h"
#include "slot_grid_layout.h"

namespace lumivar::monitor {

// The pixels between a cell's box and the edge of its number or level, at the least, on
// either side.
constexpr int kCellTextRoom = 3;

class SlotGrid {
public:
  using OnSelect = std::function<void(std::size_t slot)>;

  // A grid in `parent`, placed by Place; a click on a cell calls `onSelect` with its slot.
  SlotGrid(HWND parent, int id, const LineView& view, OnSelect onSelect);
  ~SlotGrid();
  SlotGrid(const SlotGrid&) = delete;
  SlotGrid& operator=(const SlotGrid&) = delete;

  // The grid at `box` of its parent, its cells as `cells` lays them out, with the largest
  // fonts that leave room around the numbers and levels in them.
  void Place(const Box& box, const SlotGridLayout& cells);
  // Draws again what the view shows now.
  void Refresh();

private:
  friend LRESULT CALLBACK ObjectWindowProcedure<SlotGrid>(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void FitFonts();
  void Paint();
  void Draw(HDC dc) const;
  void DrawCell(HDC dc, std::size_t slot, Moment now) const;

  const LineView& view_;
  OnSelect onSelect_;
  HWND window_ = nullptr;
  SlotGridLayout cells_;
  HFONT numberFont_ = nullptr;
  HFONT levelFont_ = nullptr;
  // The height of a digit's ink in each font, from its baseline up.
  int numberInk_ = 0;
  int levelInk_ = 0;
};

// A line of swatches of the grid's colours, each with what it means. Its window text says the
// same in words.
class SlotLegend {
public:
  SlotLegend(HWND parent, int id, HFONT font);
  ~SlotLegend();
  SlotLegend(const SlotLegend&) = delete;
  SlotLegend& operator=(const SlotLegend&) = delete;

  void Place(const Box& box);

private:
  friend LRESULT CALLBACK ObjectWindowProcedure<SlotLegend>(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  HWND window_ = nullptr;
  HFONT font_;
};

} // namespace lumivar::monitor

#endif
