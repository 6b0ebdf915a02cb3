/*
 * Places two windows in the work area by their outer frames, moving them without resizing,
 * restacking or activating either.
 */
#include "side_by_side.h"

#include <algorithm>

namespace {

constexpr int kGap = 8;

RECT FrameOf(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  return frame;
}

int WidthOf(HWND window) {
  const RECT frame = FrameOf(window);
  return frame.right - frame.left;
}

int HeightOf(HWND window) {
  const RECT frame = FrameOf(window);
  return frame.bottom - frame.top;
}

void MoveTo(HWND window, int x, int y) {
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void PlaceSideBySide(HWND left, HWND right) {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  MoveTo(left, work.left, work.top);
  const int besideLeft = work.left + WidthOf(left) + kGap;
  const int belowLeft = work.top + HeightOf(left) + kGap;
  if (besideLeft + WidthOf(right) > work.right && belowLeft + HeightOf(right) <= work.bottom) {
    MoveTo(right, work.left, belowLeft);
    return;
  }
  // With a work area from 0 to 1000, a left window 700 wide and a right one 400 wide, 708 is cut
  // back to 600. The outer max keeps an overwide window's left edge visible.
  MoveTo(right, std::max<int>(work.left, std::min<int>(besideLeft, work.right - WidthOf(right))),
         work.top);
}
