/*
 * Places two windows by their outer frames, in screen coordinates. Frames are read back after a
 * move or a resize, because a window may not take the size asked for, and the next choice rests on
 * what it really took.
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

int WidthOf(const RECT& frame) { return frame.right - frame.left; }
int HeightOf(const RECT& frame) { return frame.bottom - frame.top; }

void MoveTo(HWND window, int x, int y) {
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window takes no size below its smallest: its frame then is larger than asked.
void SizeTo(HWND window, int width, int height) {
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void PlaceSideBySide(HWND left, HWND right) {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  MoveTo(left, work.left, work.top);
  const RECT leftFrame = FrameOf(left);
  const RECT natural = FrameOf(right);
  const int besideLeft = leftFrame.right + kGap;
  const int roomBeside = work.right - besideLeft;
  const int roomHigh = HeightOf(work);
  if (WidthOf(natural) > roomBeside || HeightOf(natural) > roomHigh) {
    SizeTo(right, std::min(WidthOf(natural), roomBeside), roomHigh);
    const RECT sized = FrameOf(right);
    // The window refused to go that small, so it gets its opening size back before another place
    // is sought.
    if (WidthOf(sized) > roomBeside || HeightOf(sized) > roomHigh) {
      SizeTo(right, WidthOf(natural), HeightOf(natural));
    }
  }
  const RECT placed = FrameOf(right);
  const int belowLeft = leftFrame.bottom + kGap;
  if (WidthOf(placed) > roomBeside && belowLeft + HeightOf(placed) <= work.bottom) {
    MoveTo(right, work.left, belowLeft);
    return;
  }
  // With a work area from 0 to 1920, `left` ending at 1000 and `right` 1000 wide, x is min(1008,
  // 920) = 920. The outer max keeps the left edge on screen when `right` is wider than the work
  // area.
  MoveTo(right, std::max<int>(work.left, std::min<int>(besideLeft, work.right - WidthOf(placed))),
         work.top);
}
