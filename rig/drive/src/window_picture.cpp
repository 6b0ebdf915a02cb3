/*
 * Takes a window's picture off the screen itself, so whatever covers the window there is in the
 * picture too. PictureOf therefore brings the window to the front and lets it paint before
 * CopyOfScreen copies the rectangle. The pixels end up as three bytes each, red first, rows from
 * the top down with no padding, and both At and SavePicture rely on that layout.
 */
#include "window_picture.h"

#include <thread>

#include "drive_problems.h"
#include "png_file.h"
#include "waiting.h"

namespace {

// The screen's pixels inside `frame`.
Picture CopyOfScreen(const RECT& frame) {
  Picture picture;
  picture.width = frame.right - frame.left;
  picture.height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO format{};
  // The negative height makes row 0 the top row, as At expects. At 32 bits a pixel the rows need
  // no padding, so the copy loop can run straight through them.
  format.bmiHeader = {
      sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, picture.width, picture.height, screen, frame.left, frame.top, SRCCOPY);
  // GDI may batch its drawing calls; the flush completes the BitBlt before the bitmap's memory is
  // read directly.
  GdiFlush();
  const auto* bgra = static_cast<const std::uint8_t*>(bits);
  const std::size_t pixels =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  for (std::size_t i = 0; i < pixels; ++i) {
    // Each source pixel is blue, green, red and an unused byte: pixel 1 takes bytes 6, 5 and 4.
    picture.rgb.insert(picture.rgb.end(), {bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]});
  }
  // A bitmap must not be deleted while a device context still has it selected.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

} // namespace

COLORREF Picture::At(int x, int y) const {
  // In a picture 100 wide, x 5 and y 2 give 3 * 205 = 615. The point must lie inside the picture.
  const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
  return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
}

Picture PictureOf(HWND window, HWND part) {
  SetForegroundWindow(window);
  if (!WaitFor([&] { return GetForegroundWindow() == window; })) {
    drive::ReportProblem("the window to picture does not come to the front");
  }
  // With the pointer in the primary screen's far corner, a control elsewhere is not drawn in its
  // hover state.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let it paint
  RECT frame;
  // The rectangle is in screen coordinates, the same ones CopyOfScreen reads from.
  GetWindowRect(part == nullptr ? window : part, &frame);
  return CopyOfScreen(frame);
}

bool SavePicture(const Picture& picture, const std::string& path) {
  return WritePng(path, static_cast<std::uint32_t>(picture.width),
                  static_cast<std::uint32_t>(picture.height), picture.rgb);
}
