// The grid of the 512 slots, a child window of the monitor: each cell shows its channel
// number and level, with a bar as high as the level; lately changed slots glow and fade,
// slots the frame did not carry stay dark, and the followed channel is framed. It is drawn
// into a bitmap and copied to the screen in one go, so it never flickers.
#ifndef LUMIVAR_MONITOR_SLOT_GRID_WIN32_H
#define LUMIVAR_MONITOR_SLOT_GRID_WIN32_H

#include <windows.h>

#include <cstddef>
#include <functional>

#include "line_view.h"
#include "object_window_win32.h"

namespace lumivar::monitor {

class SlotGrid {
public:
  using OnSelect = std::function<void(std::size_t slot)>;

  // A grid of kGridWidth by kGridHeight at (x, y) in `parent`; a click on a cell calls
  // `onSelect` with its slot.
  SlotGrid(HWND parent, int id, int x, int y, const LineView& view, OnSelect onSelect);
  ~SlotGrid();
  SlotGrid(const SlotGrid&) = delete;
  SlotGrid& operator=(const SlotGrid&) = delete;

  // Draws again what the view shows now.
  void Refresh();

private:
  friend LRESULT CALLBACK ObjectWindowProcedure<SlotGrid>(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void Draw(HDC dc) const;
  void DrawCell(HDC dc, std::size_t slot, Moment now) const;

  const LineView& view_;
  OnSelect onSelect_;
  HWND window_ = nullptr;
  HFONT numberFont_;
  HFONT levelFont_;
};

} // namespace lumivar::monitor

#endif
