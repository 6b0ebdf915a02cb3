// The slot grid's colours, which its legend shows beside what each one means.
#ifndef LUMIVAR_MONITOR_GRID_COLOURS_WIN32_H
#define LUMIVAR_MONITOR_GRID_COLOURS_WIN32_H

#include <windows.h>

namespace lumivar::monitor::colours {

constexpr COLORREF kGridBackground = RGB(24, 26, 30);
constexpr COLORREF kCellBackground = RGB(44, 48, 56);
constexpr COLORREF kAbsentCell = RGB(32, 34, 38);
// A level's bar while the line carries frames, and once it has ended (its program closed
// the interface or ended) and the grid keeps its last frame.
constexpr COLORREF kLevelBar = RGB(40, 110, 190);
constexpr COLORREF kHeldLevelBar = RGB(104, 110, 122);
constexpr COLORREF kChangedGlow = RGB(255, 176, 0);
constexpr COLORREF kNumberText = RGB(150, 158, 170);
constexpr COLORREF kAbsentNumberText = RGB(80, 84, 92);
constexpr COLORREF kLevelText = RGB(255, 255, 255);
constexpr COLORREF kSelectedFrame = RGB(255, 255, 255);

} // namespace lumivar::monitor::colours

#endif
