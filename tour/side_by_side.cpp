#include "side_by_side.h"

#include <algorithm>

namespace {

constexpr int kGap = 8;

int WidthOf(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  return frame.right - frame.left;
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
  MoveTo(right, std::max<int>(work.left, std::min<int>(besideLeft, work.right - WidthOf(right))),
         work.top);
}
